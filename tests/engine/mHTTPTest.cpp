// The HTTP client on its own against the fault server: the request bytes it
// builds and sends, how it reads a reply header, and how a reply body is
// read (length, chunks, close).
#include "engine/mHTTP.h"
#include "engine/mHttpSource.h"
#include "model/MyUtilFunctions.h"
#include "model/mUrlName.h"
#include "support/Peers.h"

#include <gtest/gtest.h>
#include <wx/socket.h>

#include <memory>

namespace {

class HttpClient : public testing::Test {
protected:
    HttpClient() : tag(UniqueTag()) { wxSocketBase::Initialize(); }

    static std::unique_ptr<mHTTP> NewClient() {
        auto http = std::make_unique<mHTTP>();
        http->Notify(false);
        http->SetFlags(wxSOCKET_BLOCK | wxSOCKET_WAITALL_WRITE);
        http->SetTimeout(20);
        return http;
    }

    // Sends the request for `path` under the test's tag to the fault server.
    std::unique_ptr<mHTTP> Ask(const wxString &path, wxLongLong_t start = 0) {
        auto http = NewClient();
        wxIPV4address address;
        address.Hostname("127.0.0.1");
        address.Service(PeerPort(Peer::HttpFault));
        EXPECT_TRUE(http->Connect(address, true));
        http->BuildGetRequest(mUrlName(FaultUrl(Peer::HttpFault, tag, path)), start);
        http->SendGetRequest();
        return http;
    }

    // Every body byte until the server closes.
    static std::string BodyOf(mHTTP &http) {
        std::string body;
        char buffer[4096];
        for (int idle = 0; idle < 20000;) {
            bool closed = false;
            const size_t got = http.ReadBody(buffer, sizeof buffer, 1, &closed);
            body.append(buffer, got);
            if (closed)
                break;
            idle = got ? 0 : idle + 1;
        }
        return body;
    }

    // Reads a source the way the copy loop does, until it is at its end.
    static std::string ReadAll(mPartSource &source) {
        std::string bytes;
        char buffer[1000];
        for (int idle = 0; !source.AtEnd() && idle < 20000;) {
            const size_t got = source.Read(buffer, sizeof buffer);
            bytes.append(buffer, got);
            idle = got ? 0 : idle + 1;
        }
        return bytes;
    }

    wxString tag;
};

TEST_F(HttpClient, RequestsCarryTheirHeadersInOrder) {
    const mUrlName url("http://127.0.0.1:8080/dir/name%20x.bin?a=b");
    const wxString common = "HOST: 127.0.0.1:8080\r\n"
                            "ACCEPT: */*\r\n"
                            "User-Agent: Tarnvale\r\n"
                            "Range: bytes=0-\r\n"
                            "Pragma: no-cache\r\n"
                            "Connection: close\r\n\r\n";
    const wxString login = "Authorization: " + MyUtilFunctions::GenerateAuthString("u", "p") + "\r\n";
    const wxString noUser = "Authorization: " + MyUtilFunctions::GenerateAuthString("", "p") + "\r\n";
    const struct {
        const char *what;
        wxString user, password;
        bool proxy;
        wxString proxyAuth;
        wxString expected;
    } rows[] = {
        {"plain", "", "", false, "", "GET /dir/name%20x.bin?a=b HTTP/1.1\r\n" + common},
        {"login", "u", "p", false, "", "GET /dir/name%20x.bin?a=b HTTP/1.1\r\n" + login + common},
        {"password only", "", "p", false, "", "GET /dir/name%20x.bin?a=b HTTP/1.1\r\n" + noUser + common},
        {"proxy without credentials", "", "", true, "",
         "GET http://127.0.0.1:8080/dir/name%20x.bin?a=b HTTP/1.1\r\n" + common},
        {"proxy with login and credentials", "u", "p", true, "Basic cHg6cHc=",
         "GET http://127.0.0.1:8080/dir/name%20x.bin?a=b HTTP/1.1\r\n" + login +
             "Proxy-Authorization: Basic cHg6cHc=\r\n" + common},
    };
    for (const auto &row : rows) {
        auto http = NewClient();
        http->SetUser(row.user);
        http->SetPassword(row.password);
        if (row.proxy)
            http->UseProxy(row.proxyAuth);
        EXPECT_EQ(http->BuildGetRequest(url, 0), row.expected) << row.what;
        // Credentials never reach the log.
        EXPECT_FALSE(http->LoggableRequest().Contains("Basic")) << row.what;
    }

    // A second request replaces the first; the start is in decimal.
    auto http = NewClient();
    http->BuildGetRequest(url, 0);
    EXPECT_TRUE(http->BuildGetRequest(mUrlName("http://h/f"), 4194310).StartsWith("GET /f HTTP/1.1\r\nHOST: h\r\n"));
    EXPECT_TRUE(http->LoggableRequest().Contains("Range: bytes=4194310-\r\n"));
    // The scheme's own port is left out of the host; others are named.
    EXPECT_TRUE(http->BuildGetRequest(mUrlName("http://h:80/f"), 0).Contains("\r\nHOST: h\r\n"));
    EXPECT_TRUE(http->BuildGetRequest(mUrlName("http://h:18631/f"), 0).Contains("\r\nHOST: h:18631\r\n"));
    http->UseProxy("");
    EXPECT_TRUE(http->BuildGetRequest(mUrlName("ftp://h:21/f"), 0).Contains("\r\nHOST: h\r\n"));
    EXPECT_TRUE(http->BuildGetRequest(mUrlName("ftp://h:2121/f"), 0).Contains("\r\nHOST: h:2121\r\n"));

    // In a proxy's request line the address's login is not logged.
    http->UseProxy("");
    http->BuildGetRequest(mUrlName("ftp://user:secret@127.0.0.1/f.bin"), 0);
    EXPECT_FALSE(http->LoggableRequest().Contains("secret"));
}

TEST_F(HttpClient, TheBytesOnTheWireAreTheRequestBuilt) {
    auto http = Ask("plain/data-1.bin", 0);
    ASSERT_TRUE(http->ParseHeaders());
    BodyOf(*http);
    const auto requests = RecordedRequests(Peer::HttpFault, tag);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].bytes, "GET /t/" + tag.utf8_string() +
                                     "/plain/data-1.bin HTTP/1.1\r\n"
                                     "HOST: 127.0.0.1:" + std::to_string(PeerPort(Peer::HttpFault)) + "\r\n"
                                     "ACCEPT: */*\r\n"
                                     "User-Agent: Tarnvale\r\n"
                                     "Range: bytes=0-\r\n"
                                     "Pragma: no-cache\r\n"
                                     "Connection: close\r\n\r\n");
}

// However the header arrives, the body starts right after its blank line.
TEST_F(HttpClient, HeaderIsReadToItsBlankLine) {
    const std::string file = PeerFileBytes("data-500001.bin");
    ASSERT_EQ(file.size(), 500001u);
    for (const char *scenario : {"plain", "fault/split-header", "fault/lf-only", "fault/interim-100",
                                 "fault/big-header"}) {
        auto http = Ask(wxString(scenario) + "/data-500001.bin", 1000);
        ASSERT_TRUE(http->ParseHeaders()) << scenario;
        EXPECT_EQ(http->GetStatusCode(), 206) << scenario;
        EXPECT_EQ(http->GetResponse(), 2) << scenario;
        EXPECT_EQ(http->GetHeader("content-range"), "bytes 1000-500000/500001") << scenario;
        EXPECT_TRUE(BodyOf(*http) == file.substr(1000)) << scenario;
    }
}

TEST_F(HttpClient, InterimRepliesAreSkipped) {
    auto http = Ask("fault/interim-100/data-1.bin");
    ASSERT_TRUE(http->ParseHeaders());
    EXPECT_EQ(http->GetStatusCode(), 206);
    // Logged, but their header lines do not count.
    EXPECT_TRUE(http->GetResponseMessage().Contains("HTTP/1.1 100 Continue\n"));
    EXPECT_TRUE(http->GetResponseMessage().Contains("HTTP/1.1 102 Processing\n"));
    EXPECT_EQ(http->GetHeader("X-Interim"), "");
}

TEST_F(HttpClient, AnOverlongHeaderIsRefused) {
    auto http = Ask("fault/long-header/data-1.bin");
    EXPECT_FALSE(http->ParseHeaders());
    EXPECT_FALSE(http->HeaderComplete());
    EXPECT_TRUE(http->GetResponseMessage().EndsWith("\nImcomplete message\n"));
    // Read once only.
    EXPECT_FALSE(http->ParseHeaders());
}

TEST_F(HttpClient, HeaderNamesKeepWhatPrecedesTheirColon) {
    auto http = Ask("fault/location/blank-before-colon/data-1.bin");
    ASSERT_TRUE(http->ParseHeaders());
    EXPECT_EQ(http->GetStatusCode(), 302);
    EXPECT_EQ(http->GetResponse(), 3);
    EXPECT_EQ(http->GetHeader("location"), "");
    EXPECT_EQ(http->GetHeader("Location "), "/t/" + tag + "/plain/data-1.bin");
}

TEST_F(HttpClient, BodiesEndWhereTheirFramingSays) {
    const std::string file = PeerFileBytes("data-1000000.bin");
    const struct {
        const char *scenario;
        bool chunked;
        wxLongLong_t length;
        bool clean;
        bool whole;
    } rows[] = {
        {"plain", false, 1000000, true, true},
        {"fault/chunked", true, -1, true, true},
        {"fault/no-length", false, -1, true, true},
        {"fault/drop-always", false, 1000000, false, false},
    };
    for (const auto &row : rows) {
        auto http = Ask(wxString(row.scenario) + "/data-1000000.bin");
        ASSERT_TRUE(http->ParseHeaders()) << row.scenario;
        mHttpSource source(std::move(http), row.chunked, row.length);
        EXPECT_EQ(source.LengthKnown(), row.length >= 0) << row.scenario;
        const std::string body = ReadAll(source);
        EXPECT_TRUE(source.AtEnd()) << row.scenario;
        EXPECT_EQ(source.EndedCleanly(), row.clean) << row.scenario;
        if (row.whole) {
            EXPECT_TRUE(body == file) << row.scenario << " " << body.size();
        } else {
            EXPECT_TRUE(body == file.substr(0, body.size()) && body.size() < file.size()) << row.scenario;
        }
    }
}

} // namespace
