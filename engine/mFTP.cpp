#include "engine/mFTP.h"

#include "engine/mFTPInputStream.h"
#include "engine/mSocketConnect.h"
#include "model/MyUtilFunctions.h"

#include <wx/time.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// How long the closing reply of a transfer, and the goodbye, are waited for.
const long SHORT_REPLY_SECONDS = 5;
// How long a data connection carrying a listing may stay silent.
const long LISTING_SILENCE_MS = 1000L * mFTP::TIMEOUT_SECONDS;
// How long one wait for bytes lasts before a stop is looked at again.
const long STOP_CHECK_MS = 100;

// The characters that stand for bytes of a name that is not UTF-8: one a
// byte, U+DC80 to U+DCFF (no UTF-8 text decodes to them).
const wxUint32 RAW_BYTE_BASE = 0xDC00;

bool IsSurrogate(wxUint32 c) { return c >= 0xD800 && c <= 0xDFFF; }

// Words of a reply or listing line: runs of blanks separate, none is empty.
wxArrayString Words(const wxString &text) {
    return wxStringTokenize(text, " \t\r\n", wxTOKEN_STRTOK);
}

// A listed size: a negative value counts as 0.
wxLongLong_t SizeWord(const wxString &word) {
    const wxLongLong_t size = MyUtilFunctions::wxstrtolonglong(word);
    return size < 0 ? 0 : size;
}

// Text from a server: UTF-8 when it is, else one byte a character.
wxString ServerText(const std::string &bytes) {
    wxString text = wxString::FromUTF8(bytes.c_str(), bytes.size());
    if (text.empty() && !bytes.empty())
        text = wxString::From8BitData(bytes.c_str(), bytes.size());
    return text;
}

wxLongLong_t NowMs() { return wxGetLocalTimeMillis().GetValue(); }

// The start of a reply line: three digits and the mark after them.
bool ReplyStart(const std::string &line, char *mark) {
    if (line.size() < 4 ||
        !std::all_of(line.begin(), line.begin() + 3, [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    *mark = line[3];
    return true;
}

} // namespace

std::unique_ptr<mFTP> mFTP::Create() { return std::unique_ptr<mFTP>(new mFTP); }

// Blocking from the start: a socket made on a part thread never joins the
// GUI thread's main loop. Writes go out whole.
mFTP::mFTP() : wxSocketClient(wxSOCKET_BLOCK | wxSOCKET_WAITALL_WRITE) {
    SetTimeout(TIMEOUT_SECONDS);
    Notify(false);
}

mFTP::~mFTP() { Close(); }

bool mFTP::ReadReplyLine(std::string *line, wxLongLong_t deadlineMs) {
    char buffer[4096];
    for (;;) {
        const size_t lf = pending.find('\n');
        if (lf != std::string::npos) {
            line->assign(pending, 0, lf);
            pending.erase(0, lf + 1);
            if (!line->empty() && line->back() == '\r')
                line->pop_back();
            return line->size() <= MAX_REPLY_LINE_BYTES;
        }
        if (pending.size() > MAX_REPLY_LINE_BYTES || Stopped())
            return false;
        const wxLongLong_t left = deadlineMs - NowMs();
        if (left <= 0)
            return false;
        if (!WaitForRead(0, static_cast<long>(std::min<wxLongLong_t>(left, STOP_CHECK_MS)))) {
            if (!IsConnected())
                return false;
            continue;
        }
        Read(buffer, sizeof buffer);
        const size_t got = LastCount();
        if (got == 0)
            return false; // readable without bytes: the server closed
        pending.append(buffer, got);
    }
}

char mFTP::ReadReply(long seconds) {
    lastResult.clear();
    if (broken)
        return 0;
    const wxLongLong_t deadline = NowMs() + 1000LL * seconds;
    std::string code;
    size_t total = 0;
    for (;;) {
        std::string line;
        const bool read = ReadReplyLine(&line, deadline);
        total += line.size() + 1;
        if (!read || total > MAX_REPLY_BYTES) {
            broken = true;
            return 0;
        }
        if (!lastResult.empty())
            lastResult += '\n';
        lastResult += ServerText(line);
        char mark = 0;
        const bool start = ReplyStart(line, &mark);
        if (code.empty()) {
            // The first line carries the code; anything else is no reply.
            if (!start || (mark != ' ' && mark != '-')) {
                broken = true;
                return 0;
            }
            code = line.substr(0, 3);
            if (mark == ' ')
                return code[0];
        } else if (start && mark == ' ' && line.compare(0, 3, code) == 0) {
            return code[0];
        }
    }
}

char mFTP::SendCommand(const wxString &command) {
    if (broken || streaming || !IsConnected() || !SafeArgument(command))
        return 0;
    const std::string bytes = ToWire(command + "\r\n");
    Write(bytes.data(), static_cast<wxUint32>(bytes.size()));
    if (LastCount() != bytes.size()) {
        broken = true;
        lastResult.clear();
        return 0;
    }
    return ReadReply();
}

void mFTP::Drop() {
    streaming = false;
    wxSocketClient::Close();
}

bool mFTP::Connect(const wxSockAddress &address, bool) {
    lastResult.clear();
    pending.clear();
    broken = streaming = binary = false;
    if (user.empty() || !ConnectUnlessStopped(*this, address, stopped))
        return false;
    if (ReadReply() != '2') {
        Drop();
        return false;
    }
    const char reply = SendCommand("USER " + user);
    if (reply == '2') // logged in without a password
        return true;
    if (reply != '3' || SendCommand("PASS " + password) != '2') {
        Drop();
        return false;
    }
    return true;
}

bool mFTP::Close() {
    // A stopped download waits for no goodbye from a server that may never
    // answer again; others get a few seconds.
    if (IsConnected() && !Stopped() && !broken && !streaming) {
        static const char quit[] = "QUIT\r\n";
        Write(quit, sizeof quit - 1);
        if (LastCount() == sizeof quit - 1)
            ReadReply(SHORT_REPLY_SECONDS);
    }
    Drop();
    return true;
}

bool mFTP::ChDir(const wxString &directory) { return SendCommand("CWD " + directory) == '2'; }

bool mFTP::SetBinary() {
    if (!binary)
        binary = SendCommand("TYPE I") == '2';
    return binary;
}

bool mFTP::SafeArgument(const wxString &text) {
    for (wxUniChar c : text)
        if (c == '\r' || c == '\n' || c == wxUniChar(0))
            return false;
    return true;
}

wxString mFTP::FromWire(const std::string &bytes) {
    wxString text = wxString::FromUTF8(bytes.c_str(), bytes.size());
    // The toolkit takes encoded surrogates for UTF-8: they are not.
    const bool utf8 = (!text.empty() || bytes.empty()) &&
                      std::none_of(text.begin(), text.end(), [](wxUniChar c) { return IsSurrogate(c.GetValue()); });
    if (utf8)
        return text;
    text.clear();
    for (unsigned char byte : bytes)
        text += byte < 0x80 ? wxUniChar(byte) : wxUniChar(RAW_BYTE_BASE + byte);
    return text;
}

std::string mFTP::ToWire(const wxString &text) {
    std::string bytes;
    for (wxUniChar c : text) {
        const wxUint32 value = c.GetValue();
        if (value >= RAW_BYTE_BASE + 0x80 && value <= RAW_BYTE_BASE + 0xFF)
            bytes += static_cast<char>(value - RAW_BYTE_BASE);
        else
            bytes += wxString(c).utf8_string();
    }
    return bytes;
}

bool mFTP::PassiveAddress(const wxString &reply, wxString *host, unsigned short *port) {
    // The numbers start at the first digit after the code (RFC 1123 4.1.2.6:
    // not every server puts them in parentheses).
    size_t i = reply.find_first_of("0123456789", std::min<size_t>(4, reply.length()));
    if (reply.length() < 4 || i == wxString::npos)
        return false;
    long numbers[6];
    for (int n = 0; n < 6; ++n) {
        if (n > 0) {
            if (i >= reply.length() || reply[i] != ',')
                return false;
            ++i;
        }
        const size_t start = i;
        while (i < reply.length() && reply[i] >= '0' && reply[i] <= '9')
            ++i;
        if (i == start || !reply.Mid(start, i - start).ToLong(&numbers[n]) || numbers[n] > 255)
            return false;
    }
    const long value = numbers[4] * 256 + numbers[5];
    if (value == 0)
        return false;
    *host = wxString::Format("%ld.%ld.%ld.%ld", numbers[0], numbers[1], numbers[2], numbers[3]);
    *port = static_cast<unsigned short>(value);
    return true;
}

wxSocketBase *mFTP::OpenDataConnection() {
    wxString host;
    unsigned short port = 0;
    if (SendCommand("PASV") != '2' || !PassiveAddress(lastResult, &host, &port))
        return nullptr;
    // Only the port is taken from the reply: the data come from the host
    // the control connection reached, so a server cannot send the client
    // anywhere else (and one behind NAT that names its inner address works).
    wxIPV4address address;
    if (!GetPeer(address) || !address.Service(port))
        return nullptr;
    // Blocking from creation, as the control connection; reads return what
    // has arrived.
    std::unique_ptr<wxSocketClient> data(new wxSocketClient(wxSOCKET_BLOCK));
    data->SetTimeout(TIMEOUT_SECONDS);
    data->Notify(false);
    if (!ConnectUnlessStopped(*data, address, stopped))
        return nullptr;
    return data.release();
}

bool mFTP::ListLines(wxArrayString &lines, const wxString &wildcard, bool details) {
    lines.clear();
    if (!SafeArgument(wildcard))
        return false;
    std::unique_ptr<wxSocketBase> data(OpenDataConnection());
    if (!data)
        return false;
    wxString command = details ? "LIST" : "NLST";
    if (!wildcard.empty())
        command += " " + wildcard;
    if (SendCommand(command) != '1')
        return false;
    std::string bytes;
    if (!ReadListing(*data, &bytes)) {
        data.reset();
        Drop(); // stopped, or a server gone silent: nothing more to say to it
        return false;
    }
    const bool cutShort = bytes.size() >= MAX_LISTING_BYTES;
    data->Close();
    data.reset();
    const char closing = ReadReply(cutShort ? SHORT_REPLY_SECONDS : TIMEOUT_SECONDS);

    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const bool control =
            std::any_of(line.begin(), line.end(), [](unsigned char c) { return c < 0x20 && c != '\t'; });
        if (!control && !line.empty())
            lines.push_back(FromWire(line));
    }
    return closing == '2' && !lines.empty();
}

bool mFTP::ReadListing(wxSocketBase &data, std::string *bytes) {
    char buffer[4096];
    wxLongLong_t silentSince = NowMs();
    while (bytes->size() < MAX_LISTING_BYTES) {
        if (Stopped() || NowMs() - silentSince >= LISTING_SILENCE_MS)
            return false;
        if (!data.WaitForRead(0, STOP_CHECK_MS)) {
            if (!data.IsConnected())
                break;
            continue;
        }
        data.Read(buffer, sizeof buffer);
        const size_t got = data.LastCount();
        if (got == 0)
            break; // readable without bytes: the listing is complete
        bytes->append(buffer, got);
        silentSince = NowMs();
    }
    return true;
}

bool mFTP::NameExists(const wxString &name) {
    wxArrayString lines;
    ListLines(lines, name, false);
    return !lines.empty();
}

wxLongLong_t mFTP::GetFileSize(const wxString &name) {
    if (!SafeArgument(name) || !NameExists(name))
        return -1;

    wxLongLong_t size = -1;
    bool counts = false;
    if (SetBinary() && SendCommand("SIZE " + name) == '2') {
        const wxArrayString words = Words(GetLastResult());
        if (words.size() == 2) {
            size = SizeWord(words[1]);
            long code;
            counts = words[0].ToLong(&code);
        }
    }
    if (counts)
        return size;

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
    return size;
}

mFTPInputStream *mFTP::GetInputStream(const wxString &name) {
    if (!SafeArgument(name) || !SetBinary())
        return nullptr;
    std::unique_ptr<wxSocketBase> data(OpenDataConnection());
    if (!data)
        return nullptr;
    // The restart position goes right before RETR: a server may forget it
    // across any other command (RFC 3659).
    const char rest = SendCommand("REST " + wxString::Format("%" wxLongLongFmtSpec "d", restartPosition));
    if ((rest != '3' && restartPosition > 0) || SendCommand("RETR " + name) != '1')
        return nullptr;
    streaming = true;
    return new mFTPInputStream(this, data.release());
}

void mFTP::EndTransfer(bool complete) {
    streaming = false;
    if (!complete && Stopped()) {
        Drop();
        return;
    }
    // A server sends the closing reply as it closes the data connection;
    // one that closed it without a word lost the transfer. No reply: the
    // control connection is dead; no QUIT is waited for.
    if (ReadReply(SHORT_REPLY_SECONDS) == 0)
        Drop();
}
