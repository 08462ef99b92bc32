#include "engine/mFTP.h"

#include "engine/mFTPInputStream.h"
#include "model/MyUtilFunctions.h"

#include <wx/time.h>
#include <wx/tokenzr.h>

#include <memory>
#include <mutex>
#include <string>

namespace {

// How long the closing reply of a transfer cut short is waited for.
const long CUT_SHORT_REPLY_SECONDS = 5;

// Words of a reply or listing line: runs of blanks separate, none is empty.
wxArrayString Words(const wxString &text) {
    return wxStringTokenize(text, " \t\r\n", wxTOKEN_STRTOK);
}

// A listed size: a negative value counts as 0.
wxLongLong_t SizeWord(const wxString &word) {
    const wxLongLong_t size = MyUtilFunctions::wxstrtolonglong(word);
    return size < 0 ? 0 : size;
}

} // namespace

std::unique_ptr<mFTP> mFTP::Create() {
    // Taken only around the construction; no other lock is held or taken
    // under it.
    static std::mutex constructionLock;
    std::lock_guard<std::mutex> guard(constructionLock);
    return std::unique_ptr<mFTP>(new mFTP);
}

mFTP::~mFTP() = default;

bool mFTP::WaitForReply() {
    const wxLongLong_t deadline = wxGetLocalTimeMillis().GetValue() + 1000LL * m_uiDefaultTimeout;
    while (!Stopped()) {
        if (WaitForRead(0, 100))
            return true;
        if (!IsConnected() || wxGetLocalTimeMillis().GetValue() >= deadline)
            return false;
    }
    return false;
}

bool mFTP::Connect(const wxSockAddress &address, bool) {
    // The toolkit's own version waits for the greeting for its whole
    // time-out, deaf to a stop: a server may accept and never speak.
    if (!wxSocketClient::Connect(address, true)) {
        m_lastError = wxPROTO_NETERR;
        return false;
    }
    if (m_username.empty() || !WaitForReply() || !CheckResult('2')) {
        m_lastError = wxPROTO_CONNERR;
        wxSocketClient::Close();
        return false;
    }
    const char user = SendCommand("USER " + m_username);
    if (user == '2') // logged in without a password
        return true;
    if (user != '3' || !CheckCommand("PASS " + m_password, '2')) {
        m_lastError = wxPROTO_CONNERR;
        wxSocketClient::Close();
        return false;
    }
    m_lastError = wxPROTO_NOERR;
    return true;
}

bool mFTP::Close() {
    // A stopped download waits for no goodbye from a server that may never
    // answer again.
    if (Stopped()) {
        m_streaming = false;
        return wxSocketClient::Close();
    }
    return wxFTP::Close();
}

bool mFTP::SafeArgument(const wxString &text) {
    for (wxUniChar c : text)
        if (c == '\r' || c == '\n' || c == wxUniChar(0))
            return false;
    return true;
}

bool mFTP::ListLines(wxArrayString &lines, const wxString &wildcard, bool details) {
    lines.clear();
    if (!SafeArgument(wildcard))
        return false;
    wxSocketBase *data = GetPort();
    if (!data)
        return false;
    wxString command = details ? "LIST" : "NLST";
    if (!wildcard.empty())
        command += " " + wildcard;
    if (SendCommand(command) != '1') {
        delete data;
        return false;
    }
    data = AcceptIfActive(data);
    if (!data)
        return false;
    // Reads return what has arrived; the end of the data ends the listing.
    data->SetFlags(wxSOCKET_BLOCK);
    std::string bytes;
    char buffer[4096];
    while (bytes.size() < MAX_LISTING_BYTES) {
        data->Read(buffer, sizeof buffer);
        const size_t got = data->LastCount();
        if (got == 0)
            break;
        bytes.append(buffer, got);
    }
    const bool cutShort = bytes.size() >= MAX_LISTING_BYTES;
    data->Close();
    delete data;
    const wxUint32 timeout = m_uiDefaultTimeout;
    if (cutShort)
        SetTimeout(CUT_SHORT_REPLY_SECONDS);
    const char closing = GetResult();
    if (cutShort)
        SetTimeout(timeout);

    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        bool control = false;
        for (unsigned char c : line)
            if (c < 0x20 && c != '\t')
                control = true;
        if (control || line.empty())
            continue;
        wxString text = wxString::FromUTF8(line.c_str(), line.size());
        if (text.empty())
            text = wxString::From8BitData(line.c_str(), line.size());
        lines.push_back(text);
    }
    return closing == '2' && !lines.empty();
}

bool mFTP::NameExists(const wxString &name) {
    wxArrayString lines;
    ListLines(lines, name, false);
    return !lines.empty();
}

wxLongLong_t mFTP::GetFileSize(const wxString &name) {
    if (!SafeArgument(name) || !NameExists(name))
        return -1;

    const TransferMode mode = m_currentTransfermode;
    SetTransferMode(BINARY);
    wxLongLong_t size = -1;
    bool counts = false;
    if (SendCommand("SIZE " + name) == '2') {
        const wxArrayString words = Words(GetLastResult());
        if (words.size() == 2) {
            size = SizeWord(words[1]);
            long code;
            counts = words[0].ToLong(&code);
        }
    }
    if (mode != NONE)
        SetTransferMode(mode);

    if (!counts) {
        wxArrayString lines;
        ListLines(lines, name, true);
        const wxString wanted = name.Upper();
        for (const wxString &line : lines) {
            if (!line.Upper().Contains(wanted))
                continue;
            const wxArrayString words = Words(line);
            if (line.StartsWith("-")) {
                if (words.size() == 9)
                    size = SizeWord(words[4]);
            } else if (words.size() == 4) {
                size = SizeWord(words[2]);
            }
            break;
        }
    }
    return size;
}

wxInputStream *mFTP::GetInputStream(const wxString &name) {
    if (!SafeArgument(name))
        return nullptr;
    if (m_currentTransfermode == NONE && !SetTransferMode(BINARY))
        return nullptr;
    wxSocketBase *data = GetPort();
    if (!data) {
        m_lastError = wxPROTO_NETERR;
        return nullptr;
    }
    // The restart position goes right before RETR: a server may forget it
    // across any other command (RFC 3659).
    const char rest = SendCommand("REST " + wxString::Format("%" wxLongLongFmtSpec "d", restartPosition));
    if (rest != '3' && restartPosition > 0) {
        delete data;
        return nullptr;
    }
    if (SendCommand("RETR " + name) != '1') {
        delete data;
        return nullptr;
    }
    data = AcceptIfActive(data);
    if (!data)
        return nullptr;
    // Blocking, as a worker's socket must be, without waiting for whole
    // buffers.
    data->SetFlags(wxSOCKET_BLOCK);
    m_streaming = true;
    return new mFTPInputStream(this, data);
}

void mFTP::EndTransfer(bool complete) {
    if (!complete && Stopped()) {
        m_streaming = false;
        wxSocketClient::Close();
        return;
    }
    const wxUint32 timeout = m_uiDefaultTimeout;
    if (!complete)
        SetTimeout(CUT_SHORT_REPLY_SECONDS);
    const char code = GetResult();
    m_streaming = false;
    if (!complete)
        SetTimeout(timeout);
    // No reply: the control connection is dead; no QUIT is waited for.
    if (code == 0)
        wxSocketClient::Close();
}
