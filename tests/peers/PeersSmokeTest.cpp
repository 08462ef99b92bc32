// The test peers behave as the protocol tests rely on: each server is up and
// shows the behaviour (good or faulty) that tests/peers/README.md promises.
// These document the peers; they test nothing of the program.
#include "support/LoopbackConnection.h"
#include "support/Peers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// The offsets in the tests rest on its 1000000 bytes: the last byte is at 999999 and half the file
// is 500000 bytes.
const std::string kBig = "data-1000000.bin";

std::string Str(const wxString &text) { return text.utf8_string(); }

std::string Auth() { return "Authorization: " + BasicAuthorization(Str(PeerUser()), Str(PeerPassword())); }

// Takes the password, unlike Auth, so that the proxy tests can also send a wrong one.
std::string ProxyAuth(const std::string &password) {
    return "Proxy-Authorization: " + BasicAuthorization(Str(PeerUser()), password);
}

// Compares bytes without printing megabytes of them on a mismatch.
testing::AssertionResult SameBytes(const std::string &got, const std::string &wanted) {
    if (got == wanted)
        return testing::AssertionSuccess();
    // When one string is the start of the other, this ends at the shorter length: "abc" against
    // "abcd" reports byte 3.
    size_t i = 0;
    while (i < got.size() && i < wanted.size() && got[i] == wanted[i])
        ++i;
    return testing::AssertionFailure() << "got " << got.size() << " bytes, wanted " << wanted.size()
                                       << "; first difference at byte " << i;
}

std::string Port(Peer peer) { return std::to_string(PeerPort(peer)); }

// One FTP control connection; replies are read whole, multi-line ones too.
class FtpTalk {
public:
    // An FTP server speaks first. The greeting has to be read here, or each later Command would
    // get the reply to the one before it.
    explicit FtpTalk(Peer peer) : control(PeerPort(peer)) { greeting = Reply(); }

    std::string Reply() {
        // Lines keep their line ends, so callers compare whole replies including "\r\n".
        std::string line = control.ReadLine(), all = line;
        if (line.size() >= 4 && line[3] == '-') {
            // A reply that opens with "220-" ends at the first line starting with "220 ". Further
            // "220-" lines and plain text lines between them belong to it.
            const std::string last = line.substr(0, 3) + " ";
            // An empty line means that nothing more could be read and ends the loop. A blank line
            // within a reply still has its line end, so it does not stop the reading.
            do {
                line = control.ReadLine();
                all += line;
            } while (!line.empty() && line.compare(0, 4, last) != 0);
        }
        return all;
    }

    // Reads exactly one reply. If the line itself holds CR LF, the server sees two commands and
    // the second reply stays behind for the next read.
    std::string Command(const std::string &line) {
        control.Send(line + "\r\n");
        return Reply();
    }

    std::string Login(const std::string &user, const std::string &password) {
        std::string reply = Command("USER " + user);
        // Only 331 asks for a password. Any other answer to USER, such as 230 or 530, is already
        // the result, and a PASS after it would be a command too many.
        return reply.compare(0, 3, "331") == 0 ? Command("PASS " + password) : reply;
    }

    // The data of COMMAND over a passive connection; *last gets the closing reply.
    std::string Transfer(const std::string &command, std::string *last = nullptr) {
        // The order is fixed: PASV names the port, the data connection is opened, the command is
        // sent, the data is read to its end, and only then comes the closing reply. PASV is
        // therefore always sent between an earlier REST and the RETR, which some scenarios react
        // to.
        std::string pasv = Command("PASV");
        int h1, h2, h3, h4, p1 = 0, p2 = 0;
        size_t open = pasv.find('(');
        // All six numbers must be there, but only the last two are used, since the data connection
        // goes to the loopback address anyway.
        if (open == std::string::npos ||
            std::sscanf(pasv.c_str() + open, "(%d,%d,%d,%d,%d,%d)", &h1, &h2, &h3, &h4, &p1, &p2) != 6) {
            // Here the test is marked as failed and *last keeps its old value.
            ADD_FAILURE() << "PASV gave " << pasv;
            return std::string();
        }
        // The port comes as two bytes, high one first: 195,80 means 195 * 256 + 80 = 50000.
        LoopbackConnection data(p1 * 256 + p2);
        std::string first = Command(command);
        // A 1xx reply announces data. Anything else, such as 550, is already final: no closing
        // reply follows, and waiting for one would hang or take the answer to a later command.
        if (first.empty() || first[0] != '1') {
            if (last)
                *last = first;
            return std::string();
        }
        std::string bytes = data.ReadAll();
        // Must be read even if the caller does not want it, or the next Command would take it for
        // its own reply. It tells a complete transfer (226) from a broken one (426).
        std::string closing = Reply();
        if (last)
            *last = closing;
        return bytes;
    }

    std::string greeting;

private:
    LoopbackConnection control;
};

} // namespace

TEST(PeersSmoke, NginxServesRangesAsMeasured) {
    const std::string file = PeerFileBytes(kBig);
    // The literal ranges and totals below hold only for this size, so the test stops here if it
    // differs.
    ASSERT_EQ(file.size(), 1000000u);
    const int port = PeerPort(Peer::Http);

    LoopbackReply whole = LoopbackHttpGet(port, "/" + kBig);
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.Header("Accept-Ranges"), "bytes");
    EXPECT_TRUE(SameBytes(whole.body, file));

    // Accept-Ranges comes only with the 200: a client must learn resuming from Content-Range.
    LoopbackReply rest = LoopbackHttpGet(port, "/" + kBig, {"Range: bytes=100-"});
    EXPECT_EQ(rest.status, 206);
    EXPECT_EQ(rest.Header("Content-Range"), "bytes 100-999999/1000000");
    EXPECT_EQ(rest.Header("Accept-Ranges"), "");
    EXPECT_TRUE(SameBytes(rest.body, file.substr(100)));

    // Offset 999999 is the last byte and gives a body of one byte. Offset 1000000 is one past the
    // end and cannot be satisfied, hence 416.
    EXPECT_TRUE(SameBytes(LoopbackHttpGet(port, "/" + kBig, {"Range: bytes=999999-"}).body, file.substr(999999)));
    EXPECT_EQ(LoopbackHttpGet(port, "/" + kBig, {"Range: bytes=1000000-"}).status, 416);

    // An empty file answers a range with a plain 200 of length 0.
    LoopbackReply empty = LoopbackHttpGet(port, "/data-0.bin", {"Range: bytes=0-"});
    EXPECT_EQ(empty.status, 200);
    EXPECT_EQ(empty.Header("Content-Length"), "0");
}

TEST(PeersSmoke, NginxRedirectsNamesAndAuthorization) {
    const int port = PeerPort(Peer::Http);
    // Each case sends its extra header lines and checks the status. An empty header name, as for
    // the wrong password, leaves the header check out.
    struct Case {
        std::string path;
        std::vector<std::string> extra;
        int status;
        std::string header, value;
    } cases[] = {
        {"/redirect/data-1.bin", {}, 302, "Location", "http://127.0.0.1:" + Port(Peer::Http) + "/data-1.bin"},
        {"/redirect-relative/data-1.bin", {}, 302, "Location", "/data-1.bin"},
        {"/disposition/data-1.bin", {}, 200, "Content-Disposition", "attachment; filename=\"served.bin\""},
        {"/auth/data-1.bin", {}, 401, "WWW-Authenticate", "Basic realm=\"Tarnvale tests\""},
        {"/auth/data-1.bin", {"Authorization: " + BasicAuthorization(Str(PeerUser()), "wrong")}, 401, "", ""},
        {"/auth/data-1.bin", {Auth()}, 200, "Content-Length", "1"},
        {"/three-files.metalink", {}, 200, "Content-Type", "application/metalink+xml"},
        {"/location.html", {}, 200, "Content-Type", "text/html"},
        {"/name%20with%20space.bin", {}, 200, "Content-Length", "1000"},
        {"/sub/nested.bin", {}, 200, "Content-Length", "2000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        LoopbackReply reply = LoopbackHttpGet(port, c.path, c.extra);
        EXPECT_EQ(reply.status, c.status);
        if (!c.header.empty()) {
            EXPECT_EQ(reply.Header(c.header), c.value);
        }
    }
}

TEST(PeersSmoke, ProxiesAskForCredentials) {
    // A proxy gets the whole URL as the request target, where a plain server gets only the path.
    const std::string target = Str(PeerUrl(Peer::Http, "data-1.bin"));
    const std::string right = ProxyAuth(Str(PeerPassword())), wrong = ProxyAuth("wrong");
    struct Case {
        Peer proxy;
        std::vector<std::string> extra;
        // The status tells the proxies apart: Squid answers 407 to missing and wrong credentials
        // alike, and SquidOpen serves without any.
        int status;
    } cases[] = {
        {Peer::Tinyproxy, {}, 407},
        {Peer::Tinyproxy, {wrong}, 401}, // tinyproxy answers a wrong password with 401, not 407
        {Peer::Tinyproxy, {right}, 200},
        {Peer::Squid, {}, 407},
        {Peer::Squid, {wrong}, 407},
        {Peer::Squid, {right}, 200},
        {Peer::SquidOpen, {}, 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(PeerPort(c.proxy));
        SCOPED_TRACE(c.extra.empty() ? "no credentials" : c.extra[0]);
        LoopbackReply reply = LoopbackHttpGet(PeerPort(c.proxy), target, c.extra);
        EXPECT_EQ(reply.status, c.status);
        // Only a 200 carries the file. The bodies of the error answers are not compared.
        if (c.status == 200) {
            EXPECT_TRUE(SameBytes(reply.body, PeerFileBytes("data-1.bin")));
        }
    }
    // tinyproxy does not carry ftp://.
    EXPECT_EQ(LoopbackHttpGet(PeerPort(Peer::Tinyproxy), Str(PeerUrl(Peer::Pyftpd, "data-1.bin")), {right}).status,
              400);
}

TEST(PeersSmoke, SquidCarriesFtpAndMishandlesItsRanges) {
    const std::string file = PeerFileBytes(kBig);
    const std::string target = Str(PeerUrl(Peer::Pyftpd, kBig));

    LoopbackReply whole = LoopbackHttpGet(PeerPort(Peer::Squid), target, {ProxyAuth(Str(PeerPassword()))});
    EXPECT_EQ(whole.status, 200);
    EXPECT_TRUE(SameBytes(whole.body, file));

    // A range from 0 covers the whole file, and the answer is a plain 200 without Content-Range,
    // so a client cannot learn from it whether resuming works.
    LoopbackReply fromZero = LoopbackHttpGet(PeerPort(Peer::SquidOpen), target, {"Range: bytes=0-"});
    EXPECT_EQ(fromZero.status, 200);
    EXPECT_EQ(fromZero.Header("Content-Range"), "");

    // The gateway's fault: the header promises the rest from 1000, the body starts at 2000.
    LoopbackReply ranged = LoopbackHttpGet(PeerPort(Peer::SquidOpen), target, {"Range: bytes=1000-"});
    EXPECT_EQ(ranged.status, 206);
    EXPECT_EQ(ranged.Header("Content-Range"), "bytes 1000-999999/1000000");
    // 1000000 - 1000 = 999000 bytes are promised, but the body compared below has only 998000, as
    // it starts 1000 bytes further on.
    EXPECT_EQ(ranged.Header("Content-Length"), "999000");
    EXPECT_TRUE(SameBytes(ranged.body, file.substr(2000)));
}

TEST(PeersSmoke, FtpServersAnswerSizeAndRest) {
    const std::string file = PeerFileBytes(kBig);
    // The directories differ because each server shows the files elsewhere: at its root, at the
    // full path of the data directory, or below an address that names the tag and the scenario.
    struct Case {
        Peer server;
        std::string user, password, directory;
    } cases[] = {
        {Peer::Pyftpd, Str(PeerUser()), Str(PeerPassword()), "/"},
        {Peer::Pyftpd, "anonymous", "tests@tarnvale.invalid", "/"},
        {Peer::Vsftpd, "anonymous", "tests@tarnvale.invalid", Str(PeerDataDir()) + "/"},
        {Peer::FtpFault, "anonymous", "tests@tarnvale.invalid", "/t/" + Str(UniqueTag()) + "/normal/"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(PeerPort(c.server));
        SCOPED_TRACE(c.user);
        // A new connection for each case, so that no login, directory or REST position carries
        // over.
        FtpTalk ftp(c.server);
        EXPECT_EQ(ftp.greeting.substr(0, 3), "220");
        EXPECT_EQ(ftp.Login(c.user, c.password).substr(0, 3), "230");
        EXPECT_EQ(ftp.Command("CWD " + c.directory).substr(0, 3), "250");
        // The size of a file can depend on the transfer type, so binary is set before SIZE is
        // asked.
        EXPECT_EQ(ftp.Command("TYPE I").substr(0, 3), "200");
        EXPECT_EQ(ftp.Command("SIZE " + kBig), "213 1000000\r\n");
        // All three keep a REST position across other commands until RETR.
        EXPECT_EQ(ftp.Command("REST 1000").substr(0, 3), "350");
        // This SIZE, and the PASV that Transfer sends, stand between REST and RETR. The data must
        // still start at 1000.
        EXPECT_EQ(ftp.Command("SIZE " + kBig).substr(0, 3), "213");
        std::string last;
        EXPECT_TRUE(SameBytes(ftp.Transfer("RETR " + kBig, &last), file.substr(1000)));
        EXPECT_EQ(last.substr(0, 3), "226");
    }
    // vsftpd is anonymous only, and lets anonymous in without a password.
    FtpTalk vsftpd(Peer::Vsftpd);
    EXPECT_EQ(vsftpd.Command("USER anonymous").substr(0, 3), "230");
    // The connection above is already logged in, so the refusal needs one of its own.
    FtpTalk user(Peer::Vsftpd);
    EXPECT_EQ(user.Login(Str(PeerUser()), Str(PeerPassword())).substr(0, 3), "530");
}

TEST(PeersSmoke, HttpFaultScenariosAnswerAsDocumented) {
    const wxString tag = UniqueTag();
    // All addresses start with the tag, which RecordedRequests and SetFaultGrowth also take to
    // pick out one test's requests.
    const std::string t = "/t/" + Str(tag), here = "127.0.0.1:" + Port(Peer::HttpFault);
    const std::string file = PeerFileBytes(kBig);
    const std::string range = "Range: bytes=1000-";
    // The path is relative to the tag's address, and an empty extra sends no header line. An
    // expected value of "" does not tell an empty header from an absent one, so location/empty and
    // location/none look alike here. In location/relative three "../" climb from
    // fault/location/relative/ to the tag's address, and sub/nested.bin needs a fourth for its own
    // directory.
    struct Case {
        std::string path, extra;
        int status;
        std::string header, value;
    } cases[] = {
        {"plain/" + kBig, range, 206, "Content-Range", "bytes 1000-999999/1000000"},
        {"plain/" + kBig, range, 206, "Accept-Ranges", "bytes"},
        {"plain/" + kBig, "", 200, "Accept-Ranges", "bytes"},
        {"plain/data-1.bin", "Range: bytes=1-", 416, "Content-Range", "bytes */1"},
        {"fault/no-range/" + kBig, range, 200, "Accept-Ranges", ""},
        {"fault/fake-ranges/" + kBig, range, 200, "Accept-Ranges", "bytes"},
        {"fault/accept-ranges-none/" + kBig, range, 200, "Accept-Ranges", "none"},
        {"fault/split-header/" + kBig, range, 206, "Content-Range", "bytes 1000-999999/1000000"},
        {"fault/chunked/" + kBig, range, 200, "Transfer-Encoding", "chunked"},
        {"fault/zero-length/" + kBig, range, 200, "Content-Length", "0"},
        {"fault/no-length/" + kBig, range, 200, "Content-Length", ""},
        {"fault/redirect-loop/data-1.bin", "", 302, "Location", t + "/fault/redirect-loop/data-1.bin"},
        {"fault/redirect-count/2/data-1.bin", "", 302, "Location", t + "/fault/redirect-count/1/data-1.bin"},
        {"fault/redirect-count/0/data-1.bin", "", 200, "Content-Length", "1"},
        {"fault/redirect-status/307/data-1.bin", "", 307, "Location", t + "/plain/data-1.bin"},
        {"fault/location/relative/data-1.bin", "", 302, "Location", "../../../plain/data-1.bin"},
        {"fault/location/relative/sub/nested.bin", "", 302, "Location", "../../../../plain/sub/nested.bin"},
        {"fault/location/path/data-1.bin", "", 302, "Location", t + "/plain/data-1.bin"},
        {"fault/location/absolute/data-1.bin", "", 302, "Location", "http://" + here + t + "/plain/data-1.bin"},
        {"fault/location/protocol-relative/data-1.bin", "", 302, "Location", "//" + here + t + "/plain/data-1.bin"},
        {"fault/location/other-host/data-1.bin", "", 302, "Location",
         "http://localhost:" + Port(Peer::HttpFault) + t + "/plain/data-1.bin"},
        {"fault/location/ftp/data-1.bin", "", 302, "Location",
         "ftp://127.0.0.1:" + Port(Peer::FtpFault) + t + "/normal/data-1.bin"},
        {"fault/location/root/data-1.bin", "", 302, "Location", "/"},
        {"fault/location/slash/data-1.bin", "", 302, "Location", t + "/plain/"},
        {"fault/location/query/data-1.bin", "", 302, "Location", t + "/plain/data-1.bin?from=redirect"},
        {"fault/location/empty/data-1.bin", "", 302, "Location", ""},
        {"fault/location/none/data-1.bin", "", 302, "Location", ""},
        {"fault/location/file/data-1.bin", "", 302, "Location", "file:///etc/passwd"},
        {"fault/location/blank-before-colon/data-1.bin", "", 302, "Location ", t + "/plain/data-1.bin"},
        {"fault/location/on-200/data-1.bin", "", 200, "Location", t + "/plain/data-1.bin"},
        {"fault/disposition/plain/data-1.bin", "", 200, "Content-Disposition", "attachment; filename=\"served.bin\""},
        {"fault/disposition/dotdot-path/data-1.bin", "", 200, "Content-Disposition",
         "attachment; filename=\"../escape.bin\""},
        {"fault/disposition/latin1/data-1.bin", "", 200, "Content-Disposition", "attachment; filename=\"caf\xe9.bin\""},
        {"fault/range-from-zero/" + kBig, range, 206, "Content-Range", "bytes 0-999999/1000000"},
        {"fault/wrong-range-total/" + kBig, range, 206, "Content-Range", "bytes 1000-999999/1001000"},
        {"fault/wrong-range-offset/" + kBig, "Range: bytes=0-", 200, "Content-Range", ""},
        {"fault/big-header/" + kBig, range, 206, "Content-Range", "bytes 1000-999999/1000000"},
        {"fault/long-header/data-1.bin", "", 200, "Content-Length", "1"},
        {"fault/status/503/data-1.bin", "", 503, "Content-Type", "text/plain"},
        {"fault/auth/data-1.bin", "", 401, "WWW-Authenticate", "Basic realm=\"tarnvale\""},
        {"fault/auth/data-1.bin", Auth(), 200, "Content-Length", "1"},
        {"fault/proxy-auth/data-1.bin", Auth(), 407, "Proxy-Authenticate", "Basic realm=\"tarnvale\""},
        {"fault/proxy-auth/data-1.bin", ProxyAuth(Str(PeerPassword())), 200, "Content-Length", "1"},
        {"no/such/address", "", 404, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path + " " + c.extra);
        std::vector<std::string> extra;
        if (!c.extra.empty())
            extra.push_back(c.extra);
        LoopbackReply reply = LoopbackHttpGet(PeerPort(Peer::HttpFault), t + "/" + c.path, extra);
        EXPECT_TRUE(reply.closed);
        EXPECT_EQ(reply.status, c.status);
        // The last case has no header name, so only its status counts.
        if (!c.header.empty()) {
            EXPECT_EQ(reply.Header(c.header), c.value);
        }
    }

    // For what the table cannot express: bodies, header sizes and raw bytes of the fault
    // scenarios.
    auto get = [&](const std::string &path, const std::string &extra) {
        return LoopbackHttpGet(PeerPort(Peer::HttpFault), t + "/fault/" + path, {extra});
    };
    EXPECT_TRUE(SameBytes(get("split-header/" + kBig, range).body, file.substr(1000)));
    // The first 15 characters are the whole status line. The version matters: without a
    // Content-Length an HTTP/1.0 body ends where the connection does.
    EXPECT_EQ(get("no-length/" + kBig, range).header.substr(0, 15), "HTTP/1.0 200 OK");
    EXPECT_EQ(get("lf-only/data-1.bin", "").header.find('\r'), std::string::npos);
    EXPECT_GT(get("big-header/data-1.bin", "").header.size(), 20000u);
    EXPECT_GT(get("long-header/data-1.bin", "").header.size(), 100000u);
    LoopbackReply interim = get("interim-100/" + kBig, range);
    // Two interim answers come before the real one, the second with a header of its own. A client
    // has to skip both to reach the 206.
    const std::string interimStart =
        "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\nX-Interim: yes\r\n\r\nHTTP/1.1 206 ";
    EXPECT_EQ(interim.raw.substr(0, interimStart.size()), interimStart);
    // The raw bytes also hold three header blocks, so the body is taken from the end: 1000000 -
    // 1000 = 999000 bytes.
    EXPECT_TRUE(SameBytes(interim.raw.substr(interim.raw.size() - 999000), file.substr(1000)));
    LoopbackReply chunked = get("chunked/data-500000.bin", "");
    // The body is compared as sent, with its chunk framing. The first chunk holds 1 byte; the
    // second has the hexadecimal size A, 10 bytes, followed by an extension that is not part of
    // the size.
    const std::string chunkStart = "1\r\n" + PeerFileBytes("data-500000.bin").substr(0, 1) + "\r\nA;note=extension\r\n";
    // The first CR LF ends the last data chunk. Then come the chunk of size 0, one trailer line
    // and the blank line that closes the body.
    const std::string chunkEnd = "\r\n0\r\nX-Trailer: done\r\n\r\n";
    EXPECT_EQ(chunked.body.substr(0, chunkStart.size()), chunkStart);
    EXPECT_EQ(chunked.body.substr(chunked.body.size() - chunkEnd.size()), chunkEnd);
    // As squid's FTP gateway: the header promises the rest from 1000, the body starts at 2000.
    EXPECT_TRUE(SameBytes(get("wrong-range-offset/" + kBig, range).body, file.substr(2000)));
    // The whole file comes although the request asked for 1000 onwards, which agrees with the
    // Content-Range of 0-999999 in the table.
    EXPECT_TRUE(SameBytes(get("range-from-zero/" + kBig, range).body, file));
}

TEST(PeersSmoke, HttpFaultFaultsOnceGrowsAndStalls) {
    const wxString tag = UniqueTag();
    const std::string t = "/t/" + Str(tag) + "/fault/";
    const int port = PeerPort(Peer::HttpFault);
    const std::string file = PeerFileBytes(kBig);

    LoopbackReply dropped = LoopbackHttpGet(port, t + "drop/" + kBig, {"Range: bytes=1000-"});
    EXPECT_EQ(dropped.Header("Content-Length"), "999000");
    // Half of the promised 999000 bytes arrive: 499500, counted from offset 1000.
    EXPECT_TRUE(SameBytes(dropped.body, file.substr(1000, 499500)));
    // The same request again gets everything, as the drop happens once.
    EXPECT_TRUE(SameBytes(LoopbackHttpGet(port, t + "drop/" + kBig, {"Range: bytes=1000-"}).body, file.substr(1000)));

    EXPECT_EQ(LoopbackHttpGet(port, t + "grows/data-1.bin").Header("Content-Length"), "1");
    // Each growth step adds 1000 bytes, so two steps turn 1 byte into 1 + 2 * 1000 = 2001. The
    // range from 1 then ends at 2000.
    SetFaultGrowth(Peer::HttpFault, tag, 2);
    LoopbackReply grown = LoopbackHttpGet(port, t + "grows/data-1.bin", {"Range: bytes=1-"});
    EXPECT_EQ(grown.Header("Content-Range"), "bytes 1-2000/2001");
    // This scenario grows by 1000 with each request and does not follow the growth set above: its
    // first answer is 1001, not 2001.
    EXPECT_EQ(LoopbackHttpGet(port, t + "grows-each/data-1.bin").Header("Content-Length"), "1001");
    EXPECT_EQ(LoopbackHttpGet(port, t + "grows-each/data-1.bin").Header("Content-Length"), "2001");

    // The first stalls after half the body; the server waits for us to leave.
    LoopbackConnection stalled(port, 1000);
    ASSERT_TRUE(stalled.Send("GET " + t + "stall/" + kBig + " HTTP/1.1\r\nHost: x\r\n\r\n"));
    // Starts as true, so that only ReadAll can make the check below pass.
    bool closed = true;
    std::string got = stalled.ReadAll(&closed);
    EXPECT_FALSE(closed);
    // What was read starts with the header, so the half body is compared from the end.
    EXPECT_TRUE(SameBytes(got.substr(got.size() - 500000), file.substr(0, 500000)));
    stalled.Close();
    // The stall also happens only once: a new request gets the whole file.
    EXPECT_TRUE(SameBytes(LoopbackHttpGet(port, t + "stall/" + kBig).body, file));
}

TEST(PeersSmoke, HttpFaultRecordsRawRequests) {
    const wxString tag = UniqueTag();
    const std::string path = "/t/" + Str(tag) + "/plain/data-1.bin";
    // The target is a full URL as sent to a proxy, and HOST is in capitals. The name is never
    // looked up, since the connection goes straight to the peer's port.
    const std::string asProxy = "GET http://example.invalid:81" + path + " HTTP/1.1\r\n"
                                "Proxy-Authorization: Basic eDp5\r\nHOST: example.invalid\r\n"
                                "Range: bytes=0-\r\nConnection: close\r\n\r\n";
    // Lines end in a bare LF here, and the server must still answer and record them so.
    const std::string lfOnly = "GET " + path + " HTTP/1.0\nRange: bytes=0-\n\n";
    for (const std::string &request : {asProxy, lfOnly}) {
        LoopbackConnection connection(PeerPort(Peer::HttpFault));
        ASSERT_TRUE(connection.Send(request));
        // The blank line is followed directly by the file's single byte, which shows that the
        // request was understood and served in full.
        EXPECT_NE(connection.ReadAll().find("\r\n\r\n" + PeerFileBytes("data-1.bin")), std::string::npos);
    }
    std::vector<RecordedRequest> records = RecordedRequests(Peer::HttpFault, tag);
    ASSERT_EQ(records.size(), 2u);
    // The records must match byte for byte, so the spelling of header names and the kind of line
    // ends are kept.
    EXPECT_EQ(records[0].bytes, asProxy);
    EXPECT_EQ(records[1].bytes, lfOnly);
    // Each request had its own connection, and later connections have higher numbers.
    EXPECT_LT(records[0].connection, records[1].connection);
}

TEST(PeersSmoke, FtpFaultScenariosAnswerAsDocumented) {
    const std::string tag = Str(UniqueTag());
    const std::string file = PeerFileBytes(kBig);
    // Opens a logged-in connection and picks the scenario by its directory, so CWD has to come
    // before any command under test. The checks do not stop the test, since ASSERT macros cannot
    // be used in a function that returns a value.
    auto session = [&](const std::string &scenario) {
        auto ftp = std::make_unique<FtpTalk>(Peer::FtpFault);
        EXPECT_EQ(ftp->Login("anonymous", "tests@tarnvale.invalid").substr(0, 3), "230");
        EXPECT_EQ(ftp->Command("CWD /t/" + tag + "/" + scenario + "/").substr(0, 3), "250");
        return ftp;
    };
    // Shared by the transfers below, so it must be checked before the next one overwrites it.
    std::string last;

    auto normal = session("normal");
    // The second line starts with "220-" again and the third is plain text. Neither may end the
    // reply; only "220 Ready." does.
    EXPECT_EQ(normal->greeting, "220-Tarnvale fault-injecting FTP server.\r\n"
                                "220-Replies of the multiline scenario span several lines.\r\n"
                                " A continuation line of plain text.\r\n220 Ready.\r\n");
    EXPECT_EQ(normal->Transfer("NLST " + kBig), kBig + "\r\n");
    EXPECT_EQ(normal->Transfer("LIST " + kBig), "-rw-r--r--   1 ftp ftp 1000000 Jan 01  2024 " + kBig + "\r\n");

    EXPECT_EQ(session("rest-refused")->Command("REST 1000"), "502 Command not implemented.\r\n");

    // Here any command but PASV makes the server forget the position. After SIZE the file comes
    // from byte 0, although REST was answered with 350.
    auto forgotten = session("rest-forgotten");
    EXPECT_EQ(forgotten->Command("REST 1000").substr(0, 3), "350");
    EXPECT_EQ(forgotten->Command("SIZE " + kBig), "213 1000000\r\n");
    EXPECT_TRUE(SameBytes(forgotten->Transfer("RETR " + kBig), file));
    EXPECT_EQ(forgotten->Command("REST 1000").substr(0, 3), "350");
    EXPECT_TRUE(SameBytes(forgotten->Transfer("RETR " + kBig), file.substr(1000))); // only PASV between

    // Even PASV drops the position in this scenario, and Transfer always sends one, so the whole
    // file comes.
    auto strict = session("rest-strict");
    EXPECT_EQ(strict->Command("REST 1000").substr(0, 3), "350");
    EXPECT_TRUE(SameBytes(strict->Transfer("RETR " + kBig), file)); // PASV between drops it

    // Without SIZE the size can only come from LIST, whose layout differs: 1000000 is the fifth
    // column in this listing and the third in the one of size-500-windows.
    auto unix = session("size-500");
    EXPECT_EQ(unix->Command("SIZE " + kBig).substr(0, 3), "500");
    EXPECT_EQ(unix->Transfer("LIST " + kBig), "-rw-r--r--   1 ftp ftp 1000000 Jan 01  2024 " + kBig + "\r\n");
    auto windows = session("size-500-windows");
    EXPECT_EQ(windows->Command("SIZE " + kBig).substr(0, 3), "500");
    EXPECT_EQ(windows->Transfer("LIST " + kBig), "01-01-24  10:00AM  1000000 " + kBig + "\r\n");
    EXPECT_EQ(session("size-three-words")->Command("SIZE " + kBig), "213 1000000 bytes\r\n");
    auto none = session("no-size");
    EXPECT_EQ(none->Command("SIZE " + kBig).substr(0, 3), "500");
    // The listing is empty but ends with 226, so neither SIZE nor LIST gives a size and no error
    // tells why.
    EXPECT_EQ(none->Transfer("LIST " + kBig, &last), "");
    EXPECT_EQ(last.substr(0, 3), "226");

    auto upper = session("upper-case");
    // The name exists only in capitals and case counts: the lower-case spelling gives 550, or an
    // empty list from NLST.
    EXPECT_EQ(upper->Command("SIZE DATA-1.BIN"), "213 1\r\n");
    EXPECT_EQ(upper->Command("SIZE data-1.bin").substr(0, 3), "550");
    EXPECT_EQ(upper->Transfer("NLST data-1.bin"), "");
    // The CR LF in front keeps the end of a longer name from matching. It also means that another
    // name comes first in the list.
    EXPECT_NE(upper->Transfer("NLST").find("\r\nDATA-1.BIN\r\n"), std::string::npos);

    EXPECT_EQ(session("multiline")->Command("TYPE I"), "200-This reply spans several lines.\r\n"
                                                       " An indented text line.\r\n200 Switching to Binary mode.\r\n");
    std::string odd = session("crlf-names")->Transfer("NLST");
    // The CR after "evil" has no LF, so a client that ends lines at a bare CR would see two names
    // here.
    EXPECT_NE(odd.find("evil\rDELE data-1.bin\r\n"), std::string::npos);
    // The length of 12 is needed, because the literal holds a zero byte and would otherwise end
    // after "nul".
    EXPECT_NE(odd.find(std::string("nul\0name.bin", 12)), std::string::npos);

    // Both transfers use one connection: after the broken one its 426 has been read, and the
    // second RETR brings the whole file.
    auto drop = session("drop");
    EXPECT_TRUE(SameBytes(drop->Transfer("RETR " + kBig, &last), file.substr(0, 500000)));
    EXPECT_EQ(last.substr(0, 3), "426");
    EXPECT_TRUE(SameBytes(drop->Transfer("RETR " + kBig, &last), file));
    EXPECT_EQ(last.substr(0, 3), "226");

    SetFaultGrowth(Peer::FtpFault, UniqueTag(), 1);
    // One step of growth: 1 + 1000 = 1001.
    EXPECT_EQ(session("grows")->Command("SIZE data-1.bin"), "213 1001\r\n");
    EXPECT_EQ(session("grows-each")->Command("SIZE data-1.bin"), "213 1001\r\n");
    // Each of these sessions is a new connection, yet the size goes on from 1001 to 2001, so the
    // count belongs to the server and not to the connection.
    EXPECT_EQ(session("grows-each")->Command("SIZE data-1.bin"), "213 2001\r\n");

    FtpTalk refused(Peer::FtpFault);
    EXPECT_EQ(refused.Login("refused", "x").substr(0, 3), "530");
}

TEST(PeersSmoke, FtpFaultRecordsEveryCommandLine) {
    const wxString tag = UniqueTag();
    {
        FtpTalk ftp(Peer::FtpFault);
        ftp.Login("tarnvale", "secret");
        // The tag first appears here, yet the USER and PASS lines sent before it are expected in
        // the records too.
        ftp.Command("CWD /t/" + Str(tag) + "/normal/");
        // A name with CR LF inside reaches the server as two commands.
        EXPECT_EQ(ftp.Command("RETR a\r\nDELE b").substr(0, 3), "550");
        // The replies are now one behind, so the answer to QUIT, 221, has to be fetched by a
        // further Reply.
        EXPECT_EQ(ftp.Command("QUIT").substr(0, 3), "500"); // the answer to DELE
        EXPECT_EQ(ftp.Reply().substr(0, 3), "221");
    }
    std::vector<std::string> lines;
    for (const RecordedRequest &r : RecordedRequests(Peer::FtpFault, tag))
        lines.push_back(r.bytes);
    // Six lines from five calls, in the order sent and with their line ends: the RETR with CR LF
    // in its name counts as two.
    const std::vector<std::string> expected = {"USER tarnvale\r\n", "PASS secret\r\n",
                                               "CWD /t/" + Str(tag) + "/normal/\r\n", "RETR a\r\n",
                                               "DELE b\r\n", "QUIT\r\n"};
    EXPECT_EQ(lines, expected);
}
