#ifndef TARNVALE_TESTS_SUPPORT_PEERS_H
#define TARNVALE_TESTS_SUPPORT_PEERS_H

#include <wx/string.h>

#include <string>
#include <vector>

// The real servers on 127.0.0.1 that the protocol tests talk to (tests/peers).
// A test gets them started by declaring the CTest fixture it needs; these
// functions only tell where they are and what they saw. Test thread only;
// nothing here blocks except LoopbackHttpGet.

enum class Peer {
    Http,        // nginx: ranges, redirects, Content-Disposition, Basic authorization
    Tinyproxy,   // HTTP proxy, Basic authorization; no ftp://
    Squid,       // HTTP proxy, Basic authorization; carries ftp://
    SquidOpen,   // the same squid on a port that asks no credentials
    Pyftpd,      // FTP, PeerUser() with PeerPassword() and anonymous
    Vsftpd,      // FTP, anonymous only; sees the real file system (see PeerUrl)
    HttpFault,   // fault-injecting HTTP server (tests/peers/fault_http.py)
    FtpFault,    // fault-injecting FTP server (tests/peers/fault_ftp.py)
};

int PeerPort(Peer peer);

// "http://127.0.0.1:PORT/" + path, "ftp://..." for the FTP peers; for the
// proxies the address of the proxy itself. vsftpd cannot shut itself in the
// data directory when it runs unprivileged, so its addresses carry the data
// directory's real path: "ftp://127.0.0.1:PORT" + PeerDataDir() + "/" + path.
wxString PeerUrl(Peer peer, const wxString &path = wxString());

// The login that the servers and proxies with authorization accept.
wxString PeerUser();
wxString PeerPassword();

// The directory of the files every peer serves, and a file in it.
wxString PeerDataDir();
wxString PeerDataPath(const wxString &name);

// The bytes of a served file ("" when it cannot be read).
std::string PeerFileBytes(const wxString &name);

// The MD5 of a served file, lower-case hex ("" for a file not listed).
std::string PeerFileMd5(const wxString &name);

// A tag of the running test's own (its name and the process id), to keep its
// recordings and state apart from tests that run beside it.
wxString UniqueTag();

// An address of a fault server under TAG: PeerUrl(server, "t/" + tag + "/" + path).
wxString FaultUrl(Peer server, const wxString &tag, const wxString &path);

// What a fault server received under a tag, in arrival order: whole HTTP
// requests (request line and header, exactly as sent) or single FTP command
// lines with their line ends. `connection` numbers the connections.
struct RecordedRequest {
    int connection = 0;
    std::string bytes;
};
std::vector<RecordedRequest> RecordedRequests(Peer server, const wxString &tag);

// Makes the files of the "grows" scenarios under TAG 1000 * steps bytes longer.
void SetFaultGrowth(Peer server, const wxString &tag, int steps);

// A reply read to the end of the connection, for the peers' smoke tests.
struct LoopbackReply {
    bool closed = false;    // the server closed the connection before a time-out
    int status = 0;         // of the first status line
    std::string raw;        // every byte received
    std::string header;     // raw up to and including the first empty line
    std::string body;       // the rest, undecoded
    // The value of the first header line NAME (any letter case), trimmed.
    std::string Header(const std::string &name) const;
};

// A blocking GET of TARGET (a path, or a whole URL for a proxy) from
// 127.0.0.1:PORT with "Host" and "Connection: close" plus EXTRA header lines
// (without line ends). Blocks until the server closes, 10 s per wait at most.
LoopbackReply LoopbackHttpGet(int port, const std::string &target,
                              const std::vector<std::string> &extra = {});

// "Basic " + Base64 of user:password, for hand-made requests.
std::string BasicAuthorization(const std::string &user, const std::string &password);

#endif
