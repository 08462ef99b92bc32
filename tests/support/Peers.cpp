/*
 * Maps each peer to its port, address and directories, and reads from disk what the peers serve or
 * have recorded. For a fault server, a test takes a tag from UniqueTag, puts it into the address
 * with FaultUrl and passes the same tag to RecordedRequests or SetFaultGrowth, because the tag
 * also names the record and control files. LoopbackHttpGet and BasicAuthorization form plain HTTP
 * requests by hand, without the program's own clients.
 */
#include "support/Peers.h"

#include "support/LoopbackConnection.h"

#include "PeerPorts.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

bool IsFtp(Peer peer) { return peer == Peer::Pyftpd || peer == Peer::Vsftpd || peer == Peer::FtpFault; }

// Meant for the two fault servers only: any peer other than FtpFault gets the HTTP server's
// directory.
wxString PeerStateDir(Peer server) {
    return wxString::FromUTF8(TARNVALE_PEER_ROOT) + (server == Peer::FtpFault ? "/ftpfault" : "/httpfault");
}

// A file that cannot be opened gives an empty string and no test failure.
std::string ReadBytes(const wxString &path) {
    std::ifstream in(path.utf8_string(), std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

std::string Lower(std::string text) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF.
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Trim(const std::string &text) {
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return std::string();
    return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

} // namespace

int PeerPort(Peer peer) {
    switch (peer) {
    case Peer::Http: return TARNVALE_PEER_HTTP_PORT;
    case Peer::Tinyproxy: return TARNVALE_PEER_TINYPROXY_PORT;
    case Peer::Squid: return TARNVALE_PEER_SQUID_PORT;
    case Peer::SquidOpen: return TARNVALE_PEER_SQUID_OPEN_PORT;
    case Peer::Pyftpd: return TARNVALE_PEER_PYFTPD_PORT;
    case Peer::Vsftpd: return TARNVALE_PEER_VSFTPD_PORT;
    case Peer::HttpFault: return TARNVALE_PEER_HTTP_FAULT_PORT;
    case Peer::FtpFault: return TARNVALE_PEER_FTP_FAULT_PORT;
    }
    // Reached only by a value outside the enumeration, since each enumerator has its case above.
    return 0;
}

wxString PeerUrl(Peer peer, const wxString &path) {
    // No slash follows the port here, because the data directory's absolute path brings its own.
    if (peer == Peer::Vsftpd)
        return wxString::Format("ftp://127.0.0.1:%d", PeerPort(peer)) + PeerDataDir() + "/" + path;
    return wxString::Format("%s://127.0.0.1:%d/", IsFtp(peer) ? "ftp" : "http", PeerPort(peer)) + path;
}

wxString PeerUser() { return TARNVALE_PEER_USER; }

wxString PeerPassword() { return TARNVALE_PEER_PASSWORD; }

wxString PeerDataDir() { return wxString::FromUTF8(TARNVALE_PEER_ROOT) + "/data"; }

wxString PeerDataPath(const wxString &name) { return PeerDataDir() + "/" + name; }

std::string PeerFileBytes(const wxString &name) { return ReadBytes(PeerDataPath(name)); }

std::string PeerFileMd5(const wxString &name) {
    std::istringstream sums(ReadBytes(PeerDataPath("MD5SUMS")));
    const std::string wanted = name.utf8_string();
    std::string line;
    // A line holds 32 hex digits, two separator characters and then the name from offset 34. The
    // whole rest is compared, so a name that merely begins with the wanted one does not match.
    while (std::getline(sums, line))
        if (line.size() > 34 && line.compare(34, std::string::npos, wanted) == 0)
            return line.substr(0, 32);
    return std::string();
}

wxString UniqueTag() {
    const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "outside";
    // The tag becomes part of a URL and of file names, so a slash from a parameterised test must
    // go: "Suite/Case.Test/0" becomes "Suite-Case.Test-0".
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-')
            c = '-';
    std::string pid = "-" + std::to_string(getpid());
    // Only the name is shortened, so the process id survives whole: with "-1234" the name keeps 59
    // characters of the 64.
    if (name.size() + pid.size() > 64)
        name.resize(64 - pid.size());
    return wxString::FromUTF8(name + pid);
}

wxString FaultUrl(Peer server, const wxString &tag, const wxString &path) {
    return PeerUrl(server, "t/" + tag + "/" + path);
}

std::vector<RecordedRequest> RecordedRequests(Peer server, const wxString &tag) {
    const std::string log = ReadBytes(PeerStateDir(server) + "/records/" + tag + ".log");
    std::vector<RecordedRequest> records;
    size_t pos = 0;
    // Each record is a "#record CONNECTION LENGTH" line, LENGTH bytes and one closing line end.
    // The length is needed because the bytes may contain line ends themselves. For "#record 2
    // 5\nHELLO\n", eol is 11, the bytes start at 12 and the next record at 18.
    while (pos < log.size()) {
        size_t eol = log.find('\n', pos);
        // A heading without its line end stops the reading quietly and keeps the records found so
        // far.
        if (eol == std::string::npos)
            break;
        RecordedRequest record;
        unsigned long length = 0;
        if (std::sscanf(log.c_str() + pos, "#record %d %lu", &record.connection, &length) != 2 ||
            eol + 1 + length > log.size()) {
            ADD_FAILURE() << "unreadable recording of tag " << tag.utf8_string() << " at byte " << pos;
            break;
        }
        record.bytes = log.substr(eol + 1, length);
        records.push_back(record);
        pos = eol + 1 + length + 1;
    }
    return records;
}

void SetFaultGrowth(Peer server, const wxString &tag, int steps) {
    // Mode "w" empties the file, so a new count replaces the last one. The file is closed on
    // return.
    wxFFile control(PeerStateDir(server) + "/control/" + tag + ".grow", "w");
    ASSERT_TRUE(control.IsOpened());
    ASSERT_TRUE(control.Write(wxString::Format("%d\n", steps)));
}

std::string LoopbackReply::Header(const std::string &name) const {
    // The colon is part of the comparison, so asking for "Content" does not find "Content-Length".
    const std::string wanted = Lower(name) + ":";
    std::istringstream lines(header);
    std::string line;
    std::getline(lines, line); // the status line
    while (std::getline(lines, line))
        if (Lower(line.substr(0, wanted.size())) == wanted)
            return Trim(line.substr(wanted.size()));
    return std::string();
}

LoopbackReply LoopbackHttpGet(int port, const std::string &target, const std::vector<std::string> &extra) {
    LoopbackReply reply;
    LoopbackConnection connection(port);
    if (!connection.IsOpen())
        return reply;
    std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n";
    for (const std::string &line : extra)
        request += line + "\r\n";
    // ReadAll waits for the end of the connection, so without this header a server that keeps
    // connections alive would hold the call until the time-out.
    request += "Connection: close\r\n\r\n";
    if (!connection.Send(request))
        return reply;
    reply.raw = connection.ReadAll(&reply.closed);
    size_t end = reply.raw.find("\r\n\r\n");
    size_t endLength = 4;
    // Falls back to bare LF line ends. With no empty line at all, everything received counts as
    // header and the body stays empty.
    if (end == std::string::npos) {
        end = reply.raw.find("\n\n");
        endLength = 2;
    }
    reply.header = end == std::string::npos ? reply.raw : reply.raw.substr(0, end + endLength);
    reply.body = end == std::string::npos ? std::string() : reply.raw.substr(end + endLength);
    // In "HTTP/1.1 200 OK" the code starts at offset 9. A reply that does not look like this
    // leaves the status at 0.
    if (reply.header.compare(0, 5, "HTTP/") == 0 && reply.header.size() > 12)
        reply.status = std::atoi(reply.header.c_str() + 9);
    return reply;
}

std::string BasicAuthorization(const std::string &user, const std::string &password) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::string in = user + ":" + password;
    std::string out;
    for (size_t i = 0; i < in.size(); i += 3) {
        // Packs up to three bytes into 24 bits and writes them as four 6-bit digits, with "=" for
        // digits that have no input byte. User "a" with password "bc" gives "YTpi" for "a:b" and
        // "Yw==" for the remaining "c".
        unsigned n = static_cast<unsigned char>(in[i]) << 16;
        if (i + 1 < in.size())
            n |= static_cast<unsigned char>(in[i + 1]) << 8;
        if (i + 2 < in.size())
            n |= static_cast<unsigned char>(in[i + 2]);
        out += digits[(n >> 18) & 63];
        out += digits[(n >> 12) & 63];
        out += i + 1 < in.size() ? digits[(n >> 6) & 63] : '=';
        out += i + 2 < in.size() ? digits[n & 63] : '=';
    }
    return "Basic " + out;
}
