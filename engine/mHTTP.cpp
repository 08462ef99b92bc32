#include "engine/mHTTP.h"

#include "engine/mPart.h"
#include "engine/mSocketConnect.h"
#include "model/MyUtilFunctions.h"
#include "model/mUrlName.h"

#include <wx/time.h>

#include <algorithm>

namespace {

// A decimal integer read from the start of `text` the way strtol does:
// leading blanks and a sign, then digits; 0 without digits.
long LeadingInteger(const wxString &text) {
    size_t i = 0;
    while (i < text.length() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.length() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long value = 0;
    for (; i < text.length() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

// Where the header in `raw` ends: just past its blank line (a first line
// that is empty ends it at once). CR bytes do not count.
bool FindHeaderEnd(const std::string &raw, size_t *end) {
    size_t pos = 0;
    for (;;) {
        const size_t lf = raw.find('\n', pos);
        if (lf == std::string::npos)
            return false;
        bool empty = true;
        for (size_t i = pos; i < lf && empty; ++i)
            empty = raw[i] == '\r';
        if (empty) {
            *end = lf + 1;
            return true;
        }
        pos = lf + 1;
    }
}

} // namespace

mHTTP::mHTTP() {
    // Blocking before the socket exists: one made on a part thread must never
    // join the GUI thread's main loop. Writes go out whole.
    SetFlags(wxSOCKET_BLOCK | wxSOCKET_WAITALL_WRITE);
    SetTimeout(SOCKET_TIMEOUT_S);
    Notify(false);
}

mHTTP::~mHTTP() { Close(); }

bool mHTTP::Connect(const wxSockAddress &address, bool) {
    // The toolkit's own version only records the address for a later
    // request; the connection must exist before the request is built.
    // The wait watches the stop (StopWhen).
    return ConnectUnlessStopped(*this, address, stopped);
}

void mHTTP::UseProxy(const wxString &authorization) {
    proxyMode = true;
    proxyAuthorization = authorization;
}

std::string mHTTP::wxstr2str(const wxString &text) {
    std::string bytes;
    bytes.reserve(text.length());
    for (wxUniChar c : text)
        bytes += static_cast<char>(c.GetValue() & 0xFF);
    return bytes;
}

wxString mHTTP::BuildGetRequest(const mUrlName &url, wxLongLong_t start) {
    requestLine.clear();
    requestHeaders.clear();
    const wxString target = proxyMode ? url.GetFullPath() : url.GetDir() + url.GetFullRealName();
    requestLine = "GET " + target + " HTTP/1.1\r\n";

    wxString masked;
    if (!m_username.empty() || !m_password.empty()) {
        requestHeaders << "Authorization: " << MyUtilFunctions::GenerateAuthString(m_username, m_password)
                       << "\r\n";
        masked << "Authorization: ********\r\n";
    }
    if (!proxyAuthorization.empty()) {
        requestHeaders << "Proxy-Authorization: " << proxyAuthorization << "\r\n";
        masked << "Proxy-Authorization: ********\r\n";
    }
    // A port other than the scheme's own belongs to the host (RFC 9110):
    // name-based servers on other ports tell their sites apart by it.
    wxString host = url.GetHost();
    if (url.HasPort() && url.GetPort() != (url.Type() == FTP ? "21" : "80"))
        host << ":" << url.GetPort();
    wxString common;
    common << "HOST: " << host << "\r\n"
           << "ACCEPT: */*\r\n"
           << "User-Agent: Tarnvale\r\n"
           << "Range: bytes=" << mPart::Decimal(start) << "-\r\n"
           << "Pragma: no-cache\r\n"
           << "Connection: close\r\n\r\n";
    requestHeaders << common;

    const wxString shownTarget =
        proxyMode ? mPart::LoggableAddress(url) : url.GetDir() + url.GetFullRealName();
    loggableRequest = "GET " + shownTarget + " HTTP/1.1\r\n" + masked + common;
    return requestLine + requestHeaders;
}

void mHTTP::SendGetRequest() {
    if (requestLine.empty())
        return;
    const std::string line = wxstr2str(requestLine);
    Write(line.data(), static_cast<wxUint32>(line.size()));
    const std::string headers = wxstr2str(requestHeaders);
    Write(headers.data(), static_cast<wxUint32>(headers.size()));
}

int mHTTP::ParseHeaderBlock(const std::string &block) {
    ClearHeaders();
    statusCode = 0;
    m_http_response = 0;
    bool first = true;
    size_t pos = 0;
    while (pos < block.size()) {
        size_t lf = block.find('\n', pos);
        if (lf == std::string::npos)
            lf = block.size();
        wxString line;
        for (size_t i = pos; i < lf; ++i)
            if (block[i] != '\r')
                line += wxUniChar(static_cast<unsigned int>(static_cast<unsigned char>(block[i])));
        pos = lf + 1;
        responseMessage << line << "\n";
        if (first) {
            first = false;
            m_http_response = static_cast<int>(LeadingInteger(line.Mid(9, 1)));
            statusCode = static_cast<int>(LeadingInteger(line.Mid(9, 3)));
            if (line.empty())
                break;
            continue;
        }
        if (line.empty())
            break;
        const size_t colon = line.find(':');
        if (colon == wxString::npos)
            m_headers[line] = wxString();
        else
            m_headers[line.Left(colon)] = line.Mid(colon + 1).Strip(wxString::both);
    }
    return m_http_response;
}

bool mHTTP::ParseHeaders() {
    if (headerRead)
        return headerComplete;
    headerRead = true;

    std::string raw;
    const wxLongLong_t deadline = wxGetLocalTimeMillis().GetValue() + HEADER_WAIT_MS;
    char buffer[8192];
    for (;;) {
        size_t end;
        if (FindHeaderEnd(raw, &end)) {
            const int statusClass = ParseHeaderBlock(raw.substr(0, end));
            raw.erase(0, end);
            // An interim reply ("100 Continue") precedes the real one.
            if (statusClass == 1)
                continue;
            bodyStart = raw;
            headerComplete = true;
            return true;
        }
        if (raw.size() >= MAX_HEADER_BYTES || connectionEnded || (stopped && stopped()))
            break;
        const wxLongLong_t left = deadline - wxGetLocalTimeMillis().GetValue();
        if (left <= 0)
            break;
        if (!WaitForRead(0, static_cast<long>(std::min<wxLongLong_t>(left, 100))))
            continue;
        const size_t want = std::min(sizeof buffer, MAX_HEADER_BYTES - raw.size());
        Read(buffer, static_cast<wxUint32>(want));
        const size_t got = LastCount();
        if (got == 0)
            connectionEnded = true;
        else
            raw.append(buffer, got);
    }
    // What did arrive goes to the log; none of it is ever taken as body.
    const size_t lastLf = raw.rfind('\n');
    if (lastLf != std::string::npos)
        ParseHeaderBlock(raw.substr(0, lastLf + 1));
    ClearHeaders();
    responseMessage << "\nImcomplete message\n";
    return false;
}

wxString mHTTP::GetResponseMessage() {
    if (!headerRead)
        ParseHeaders();
    return responseMessage;
}

size_t mHTTP::ReadBody(void *buffer, size_t size, int waitMs, bool *closed) {
    *closed = false;
    if (size == 0)
        return 0;
    if (bodyStartUsed < bodyStart.size()) {
        const size_t n = std::min(size, bodyStart.size() - bodyStartUsed);
        std::copy_n(bodyStart.data() + bodyStartUsed, n, static_cast<char *>(buffer));
        bodyStartUsed += n;
        if (bodyStartUsed == bodyStart.size()) {
            bodyStart.clear();
            bodyStartUsed = 0;
        }
        return n;
    }
    if (connectionEnded) {
        *closed = true;
        return 0;
    }
    if (!WaitForRead(0, waitMs))
        return 0;
    Read(buffer, static_cast<wxUint32>(std::min<size_t>(size, 0x7FFFFFFF)));
    const size_t got = LastCount();
    if (got == 0) {
        // Readable yet nothing to read: the server closed or the line broke.
        connectionEnded = true;
        *closed = true;
    }
    return got;
}
