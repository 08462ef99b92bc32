// Whole downloads over HTTP on real part threads against the real peers:
// nginx, the proxies, and the fault server for what standard servers will
// not do on demand. Every finished file is compared with the served one.
#include "EngineTestSupport.h"
#include "engine/mHttpConnection.h"
#include "engine/mPart.h"
#include "model/MyUtilFunctions.h"
#include "support/Peers.h"

#include <gtest/gtest.h>
#include <wx/time.h>

#include <algorithm>
#include <vector>

namespace {

std::string Lower(std::string text) {
    for (char &c : text)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return text;
}

class HttpDownloads : public testing::Test {
protected:
    HttpDownloads() : tag(UniqueTag()) {
        out = MakeTestDir("out");
        partDir = MakeTestDir("parts");
    }

    // A destination of its own for the next download of a table, so that
    // rows fetching files of one name never meet.
    void FreshDestination() { out = MakeTestDir(wxString::Format("out%d", ++destinations)); }

    mDownloadFile *Add(const wxString &address, int parts, const wxString &user = wxString(),
                       const wxString &password = wxString()) {
        mUrlList *urls = new mUrlList;
        urls->Append(new mUrlName(address));
        return harness.list.NewDownloadRegister(urls, out, partDir, -1, parts, user, password, "", "", "", 0, 0, 0);
    }

    void Run(mDownloadFile *record) {
        ASSERT_EQ(harness.Start(record), mDownloadStarter::STARTED);
        ASSERT_TRUE(harness.WaitUntilFree(record, 120000)) << Log(record, 0);
    }

    // Starts, waits until `bytes` have arrived, stops and waits for the end.
    void RunAndStopAfter(mDownloadFile *record, wxLongLong_t bytes) {
        ASSERT_EQ(harness.Start(record), mDownloadStarter::STARTED);
        ASSERT_TRUE(harness.WaitFor([&] { return Completed(record) >= bytes || record->IsFree(); }, 60000));
        record->SetAsStoped(false);
        ASSERT_TRUE(harness.WaitUntilFree(record)) << Log(record, 0);
    }

    static wxLongLong_t Completed(mDownloadFile *record) {
        wxLongLong_t sum = 0;
        for (int i = 0; i < record->GetNumberofParts(); ++i)
            sum += record->partCompleted[i];
        return sum;
    }

    // The finished file must be the served one, byte for byte and by digest.
    void ExpectFetched(mDownloadFile *record, const wxString &served) {
        EXPECT_EQ(record->GetStatus(), STATUS_FINISHED) << served << "\n" << Log(record, 0);
        const std::string bytes = ReadBytes(out + "/" + record->GetName());
        EXPECT_TRUE(bytes == PeerFileBytes(served)) << served << ": " << bytes.size() << " bytes";
        EXPECT_EQ(Lower(record->GetMD5().utf8_string()), PeerFileMd5(served)) << served;
    }

    wxString PartFile(mDownloadFile *record, int i) {
        return partDir + "/." + record->GetName() + ".tarnvale" + wxString::Format("%d", i);
    }

    // Every part file holds only bytes of its own range, from its start.
    void ExpectPartFilesTrue(mDownloadFile *record, const std::string &file) {
        for (int i = 0; i < record->GetNumberofParts(); ++i) {
            const std::string held = FileExists(PartFile(record, i)) ? ReadBytes(PartFile(record, i)) : "";
            const size_t start = record->IsSplitted() ? static_cast<size_t>(record->partStartPoint[i].load()) : 0;
            EXPECT_TRUE(held == file.substr(start, held.size())) << "part " << i << " holds " << held.size();
        }
    }

    wxString Log(mDownloadFile *record, int part) { return EngineHarness::LogText(record, part); }
    // A tag for one row of a table; the fault servers take 64 characters.
    static wxString RowTag(const wxString &row) {
        const wxString tag = UniqueTag();
        return tag.Right(63 - row.length()) + "-" + row;
    }
    wxString Fault(const wxString &path) const { return FaultUrl(Peer::HttpFault, tag, path); }
    std::vector<RecordedRequest> Requests() const { return RecordedRequests(Peer::HttpFault, tag); }

    void UseProxy(Peer proxy, const wxString &user, const wxString &password) {
        mProxySettings settings;
        settings.use = true;
        settings.server = "127.0.0.1";
        settings.port = wxString::Format("%d", PeerPort(proxy));
        settings.username = user;
        settings.authString = user.empty() ? wxString() : MyUtilFunctions::GenerateAuthString(user, password);
        harness.options.SetProxy(settings);
    }

    EngineHarness harness;
    wxString tag, out, partDir;
    int destinations = 0;
};

TEST_F(HttpDownloads, NginxFilesArriveByteForByte) {
    const struct {
        const char *name;
        int parts;
        bool split;
    } rows[] = {
        {"data-1.bin", 1, false},       {"data-500000.bin", 4, false}, {"data-500001.bin", 4, true},
        {"data-1000000.bin", 1, true},  {"data-4194311.bin", 4, true}, {"data-4194311.bin", 32, true},
        {"name%20with%20space.bin", 2, false}, {"sub/nested.bin", 1, false},
    };
    for (const auto &row : rows) {
        FreshDestination();
        mDownloadFile *record = Add(PeerUrl(Peer::Http, row.name), row.parts);
        Run(record);
        wxString served = wxString(row.name);
        served.Replace("%20", " ");
        ExpectFetched(record, served);
        EXPECT_EQ(record->IsSplitted(), row.split) << row.name;
        EXPECT_EQ(record->RestartSupport(), RESTART_YES) << row.name;
        EXPECT_EQ(record->totalSize, static_cast<wxLongLong_t>(PeerFileBytes(served).size())) << row.name;
        EXPECT_TRUE(Log(record, 0).Contains("Range: bytes=0-\n")) << row.name;
        harness.list.RemoveDownloadRegister(record);
    }
}

TEST_F(HttpDownloads, EmptyFilesFinishEmpty) {
    for (const wxString &address : {PeerUrl(Peer::Http, "data-0.bin"), Fault("fault/zero-length/empty.bin")}) {
        FreshDestination();
        mDownloadFile *record = Add(address, 4);
        Run(record);
        EXPECT_EQ(record->GetStatus(), STATUS_FINISHED) << address << Log(record, 0);
        EXPECT_TRUE(FileExists(out + "/" + record->GetName())) << address;
        EXPECT_EQ(ReadBytes(out + "/" + record->GetName()), "") << address;
        EXPECT_EQ(record->totalSize, 0);
        harness.list.RemoveDownloadRegister(record);
    }
}

TEST_F(HttpDownloads, StoppedDownloadsResumeFromTheirPartFiles) {
    const std::string file = PeerFileBytes("data-4194311.bin");
    mDownloadFile *record = Add(PeerUrl(Peer::Http, "data-4194311.bin"), 4);
    // Slow enough to be stopped half-way.
    harness.options.bandWidthOption = BANDWIDTH_PER_DOWNLOAD;
    record->SetBandWidth(400);
    RunAndStopAfter(record, 1000000);
    ASSERT_EQ(record->GetStatus(), STATUS_STOPPED) << Log(record, 0);
    ASSERT_TRUE(record->IsSplitted());
    ExpectPartFilesTrue(record, file);
    std::vector<wxLongLong_t> resumeAt;
    for (int i = 0; i < 4; ++i)
        resumeAt.push_back(record->partStartPoint[i] + static_cast<wxLongLong_t>(ReadBytes(PartFile(record, i)).size()));

    harness.options.bandWidthOption = BANDWIDTH_UNLIMITED;
    Run(record);
    ExpectFetched(record, "data-4194311.bin");
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Log(record, i).Contains(wxString::Format("Range: bytes=%" wxLongLongFmtSpec "d-\n", resumeAt[i]))) << i << Log(record, i);
}


// The file that the fault server's "grows" scenario serves after `steps`.
std::string Grown(const std::string &file, int steps) {
    std::string bytes = file;
    for (int i = 0; i < 1000 * steps; ++i)
        bytes += static_cast<char>((i * 7 + steps) & 0xFF);
    return bytes;
}

bool HasHeader(const RecordedRequest &request, const std::string &name) {
    return request.bytes.find("\r\n" + name + ": ") != std::string::npos;
}

TEST_F(HttpDownloads, ProxiesWithBasicAuthorization) {
    const struct {
        Peer proxy;
        const char *user;
        const char *password;
        bool fetched;
        const char *status;
    } rows[] = {
        {Peer::Tinyproxy, "tarnvale", "peerpass42", true, ""},
        {Peer::Tinyproxy, "", "", false, " 407 "},
        {Peer::Tinyproxy, "tarnvale", "wrong", false, " 401 "},
        {Peer::Squid, "tarnvale", "peerpass42", true, ""},
        {Peer::Squid, "", "", false, " 407 "},
        {Peer::Squid, "tarnvale", "wrong", false, " 407 "},
        {Peer::SquidOpen, "", "", true, ""},
    };
    for (const auto &row : rows) {
        FreshDestination();
        UseProxy(row.proxy, row.user, row.password);
        mDownloadFile *record = Add(PeerUrl(Peer::Http, "data-1000000.bin"), 4);
        Run(record);
        const wxString log = Log(record, 0);
        const wxString what = wxString::Format("proxy %d user '%s' password '%s'", PeerPort(row.proxy), row.user,
                                               row.password);
        if (row.fetched) {
            ExpectFetched(record, "data-1000000.bin");
            EXPECT_TRUE(record->IsSplitted()) << what;
        } else {
            EXPECT_EQ(record->GetStatus(), STATUS_ERROR) << what << log;
            EXPECT_TRUE(log.Contains(row.status)) << what << log;
            EXPECT_TRUE(log.Contains("Error requesting file.\n")) << what;
        }
        EXPECT_TRUE(log.Contains("Resolving proxy host '127.0.0.1' ... OK\n")) << what;
        EXPECT_TRUE(log.Contains("GET " + PeerUrl(Peer::Http, "data-1000000.bin") + " HTTP/1.1\n")) << what;
        // The proxy's credentials never reach the log.
        if (*row.user) {
            EXPECT_FALSE(log.Contains(MyUtilFunctions::GenerateAuthString(row.user, row.password).Mid(6))) << what;
        }
        harness.list.RemoveDownloadRegister(record);
    }
}

// Squid fetches ftp:// itself, misplacing any range: such a download is
// fetched whole from its first byte, also when resumed.
TEST_F(HttpDownloads, FtpThroughSquidIsFetchedWholeAndResumedFromTheStart) {
    UseProxy(Peer::Squid, PeerUser(), PeerPassword());
    mDownloadFile *record = Add(PeerUrl(Peer::Pyftpd, "data-4194311.bin"), 4);
    harness.options.bandWidthOption = BANDWIDTH_PER_DOWNLOAD;
    record->SetBandWidth(400);
    RunAndStopAfter(record, 600000);
    ASSERT_EQ(record->GetStatus(), STATUS_STOPPED) << Log(record, 0);
    EXPECT_FALSE(record->IsSplitted());
    EXPECT_EQ(record->RestartSupport(), RESTART_NO);
    ExpectPartFilesTrue(record, PeerFileBytes("data-4194311.bin"));

    harness.options.bandWidthOption = BANDWIDTH_UNLIMITED;
    // Even a record that once resumed (fetched directly, say) is not resumed
    // through the gateway.
    record->SetRestartSupport(true);
    Run(record);
    ExpectFetched(record, "data-4194311.bin");
    EXPECT_TRUE(Log(record, 0).Contains("GET " + PeerUrl(Peer::Pyftpd, "data-4194311.bin") + " HTTP/1.1\n"));
    EXPECT_TRUE(Log(record, 0).Contains("Range: bytes=0-\n"));
    EXPECT_FALSE(Log(record, 0).Contains("Range: bytes=6"));
}

TEST_F(HttpDownloads, RequestBytesAndWhereCredentialsGo) {
    const std::string t = tag.utf8_string();
    const std::string common = "ACCEPT: */*\r\nUser-Agent: Tarnvale\r\nRange: bytes=0-\r\nPragma: no-cache\r\n"
                               "Connection: close\r\n\r\n";
    const std::string login = "Authorization: " + BasicAuthorization("tarnvale", "peerpass42") + "\r\n";
    // Not the scheme's own port: the host names it.
    const std::string here = "127.0.0.1:" + std::to_string(PeerPort(Peer::HttpFault));

    // A login is sent to its server, also where the server wants none.
    mDownloadFile *record = Add(Fault("fault/auth/data-1.bin"), 1, PeerUser(), PeerPassword());
    Run(record);
    ExpectFetched(record, "data-1.bin");
    // The anonymous FTP password is never sent as a login.
    FreshDestination();
    record = Add(Fault("plain/data-1.bin"), 1, "anonymous", ANONYMOUS_PASS);
    Run(record);
    ExpectFetched(record, "data-1.bin");
    // Through a proxy (the fault server as one): the whole address, the
    // proxy's credentials beside the download's.
    UseProxy(Peer::HttpFault, "px", "pw");
    FreshDestination();
    record = Add("http://192.0.2.7:8080/t/" + tag + "/plain/data-1.bin", 1, PeerUser(), PeerPassword());
    Run(record);
    ExpectFetched(record, "data-1.bin");

    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].bytes, "GET /t/" + t + "/fault/auth/data-1.bin HTTP/1.1\r\n" + login +
                                     "HOST: " + here + "\r\n" + common);
    EXPECT_EQ(requests[1].bytes, "GET /t/" + t + "/plain/data-1.bin HTTP/1.1\r\nHOST: " + here + "\r\n" + common);
    EXPECT_EQ(requests[2].bytes, "GET http://192.0.2.7:8080/t/" + t + "/plain/data-1.bin HTTP/1.1\r\n" + login +
                                     "Proxy-Authorization: " + BasicAuthorization("px", "pw") + "\r\n" +
                                     "HOST: 192.0.2.7:8080\r\n" + common);
    // Logged masked.
    EXPECT_FALSE(Log(record, 0).Contains(BasicAuthorization("px", "pw").substr(6)));
    EXPECT_FALSE(Log(record, 0).Contains(BasicAuthorization("tarnvale", "peerpass42").substr(6)));
}

TEST_F(HttpDownloads, EveryPartAsksForItsRange) {
    mDownloadFile *record = Add(Fault("plain/data-1000000.bin"), 4);
    Run(record);
    ExpectFetched(record, "data-1000000.bin");
    std::vector<std::string> ranges;
    for (const RecordedRequest &request : Requests()) {
        const size_t at = request.bytes.find("Range: ");
        ranges.push_back(request.bytes.substr(at, request.bytes.find("\r\n", at) - at));
    }
    std::sort(ranges.begin(), ranges.end());
    EXPECT_EQ(ranges, (std::vector<std::string>{"Range: bytes=0-", "Range: bytes=250000-", "Range: bytes=500000-",
                                                "Range: bytes=750000-"}));
}

TEST_F(HttpDownloads, RedirectsAreFollowed) {
    const struct {
        wxString address;
        const char *name;
    } rows[] = {
        {PeerUrl(Peer::Http, "redirect/data-1000000.bin"), "data-1000000.bin"},
        {PeerUrl(Peer::Http, "redirect-relative/data-1000000.bin"), "data-1000000.bin"},
        {Fault("fault/location/relative/sub/nested.bin"), "nested.bin"},
        {Fault("fault/location/path/data-1000000.bin"), "data-1000000.bin"},
        {Fault("fault/location/absolute/data-1000000.bin"), "data-1000000.bin"},
        {Fault("fault/location/protocol-relative/data-1000000.bin"), "data-1000000.bin"},
        // The new address's last segment names the download, query and all.
        {Fault("fault/location/query/data-1.bin"), "data-1.bin_from=redirect"},
        {Fault("fault/redirect-count/3/data-1.bin"), "data-1.bin"},
        {Fault("fault/redirect-status/301/data-1.bin"), "data-1.bin"},
        {Fault("fault/redirect-status/303/data-1.bin"), "data-1.bin"},
        {Fault("fault/redirect-status/307/data-1.bin"), "data-1.bin"},
        {Fault("fault/redirect-status/308/data-1.bin"), "data-1.bin"},
    };
    for (const auto &row : rows) {
        FreshDestination();
        mDownloadFile *record = Add(row.address, 4);
        Run(record);
        wxString served = row.address.AfterLast('/');
        if (row.address.Contains("nested"))
            served = "sub/nested.bin";
        ExpectFetched(record, served);
        EXPECT_EQ(record->GetName(), row.name) << row.address;
        EXPECT_TRUE(Log(record, 0).Contains("Redirecting to ")) << row.address;
        // A redirect costs no attempt.
        EXPECT_EQ(record->GetCurrentAttempt(), 2) << row.address;
        harness.list.RemoveDownloadRegister(record);
    }
}

// Replies that cannot give the file end the download with their own
// message; nothing of them becomes a file.
TEST_F(HttpDownloads, UnusableRepliesFailWithTheirReason) {
    harness.options.attempts = 2;
    const struct {
        const char *path;
        const char *message;
        size_t requests;
    } rows[] = {
        {"fault/redirect-loop/data-1.bin", "Too many redirections.\n",
         2 * (mHttpConnection::MAX_RECONNECTS + 1)},
        {"fault/location/none/data-1.bin", "The server redirects without a usable address.\n", 2},
        {"fault/location/empty/data-1.bin", "The server redirects without a usable address.\n", 2},
        {"fault/location/file/data-1.bin", "The server redirects without a usable address.\n", 2},
        {"fault/location/blank-before-colon/data-1.bin", "The server redirects without a usable address.\n", 2},
        {"fault/status/404/data-1.bin", "Error requesting file.\n", 2},
        {"fault/status/503/data-1.bin", "Error requesting file.\n", 2},
        {"fault/long-header/data-1.bin", "The reply header is incomplete or too long.\n", 2},
        {"fault/wrong-range-total/data-1000000.bin", "The server did not send the requested range.\n", 2},
        // A 416 to the first request is no empty file.
        {"fault/unsatisfiable/data-1000000.bin", "The server refused the requested range.\n", 2},
    };
    for (const auto &row : rows) {
        FreshDestination();
        tag = RowTag(wxString::Format("%zu", static_cast<size_t>(&row - rows)));
        mDownloadFile *record = Add(Fault(row.path), 4);
        Run(record);
        EXPECT_EQ(record->GetStatus(), STATUS_ERROR) << row.path << Log(record, 0);
        EXPECT_TRUE(Log(record, 0).Contains(row.message)) << row.path << Log(record, 0);
        EXPECT_EQ(Requests().size(), row.requests) << row.path;
        EXPECT_FALSE(FileExists(out + "/" + record->GetName())) << row.path;
        EXPECT_TRUE(!FileExists(PartFile(record, 0)) || ReadBytes(PartFile(record, 0)).empty()) << row.path;
        harness.list.RemoveDownloadRegister(record);
    }
}

TEST_F(HttpDownloads, ALoginStaysWithItsServer) {
    const std::string login = "Authorization: " + BasicAuthorization("tarnvale", "peerpass42") + "\r\n";
    mDownloadFile *record = Add(Fault("fault/location/other-host/data-1.bin"), 1, PeerUser(), PeerPassword());
    Run(record);
    ExpectFetched(record, "data-1.bin");
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[0].bytes.find(login), std::string::npos);
    EXPECT_NE(requests[1].bytes.find("HOST: localhost:" + std::to_string(PeerPort(Peer::HttpFault)) + "\r\n"),
              std::string::npos);
    EXPECT_FALSE(HasHeader(requests[1], "Authorization"));

    // Nor does it follow a redirect to an FTP server: that one gets the
    // anonymous login.
    tag = RowTag("ftp");
    record = Add(Fault("fault/location/ftp/data-1.bin"), 1, PeerUser(), PeerPassword());
    Run(record);
    ExpectFetched(record, "data-1.bin");
    std::string commands;
    for (const RecordedRequest &line : RecordedRequests(Peer::FtpFault, tag))
        commands += line.bytes;
    EXPECT_NE(commands.find("USER anonymous\r\n"), std::string::npos) << commands;
    EXPECT_EQ(commands.find("USER tarnvale"), std::string::npos) << commands;
    EXPECT_EQ(commands.find("peerpass42"), std::string::npos) << commands;

    // Basic authorization on nginx, with and without the login.
    record = Add(PeerUrl(Peer::Http, "auth/data-1000000.bin"), 4, PeerUser(), PeerPassword());
    Run(record);
    ExpectFetched(record, "data-1000000.bin");
    record = Add(PeerUrl(Peer::Http, "auth/data-500001.bin"), 1);
    Run(record);
    EXPECT_EQ(record->GetStatus(), STATUS_ERROR);
    EXPECT_TRUE(Log(record, 0).Contains(" 401 "));
}

TEST_F(HttpDownloads, ServerNamesFollowTheNameRule) {
    const struct {
        wxString address;
        wxString name;
    } rows[] = {
        {PeerUrl(Peer::Http, "disposition/data-1.bin"), "served.bin"},
        {Fault("fault/disposition/unquoted-semicolon/data-1.bin"), "served.bin"},
        {Fault("fault/disposition/upper/data-1.bin"), "Upper.bin"},
        {Fault("fault/disposition/blank/data-1.bin"), "data-1.bin"},
        {Fault("fault/disposition/dotdot-path/data-1.bin"), "escape.bin"},
        {Fault("fault/disposition/dotdot/data-1.bin"), "data-1.bin"},
        {Fault("fault/disposition/dot/data-1.bin"), "data-1.bin"},
        {Fault("fault/disposition/empty/data-1.bin"), "data-1.bin"},
        {Fault("fault/disposition/slash/data-1.bin"), "b.bin"},
        {Fault("fault/disposition/absolute/data-1.bin"), "passwd"},
        {Fault("fault/disposition/backslash/data-1.bin"), "escape.bin"},
        // No hidden file is planted in the destination (the home directory by default).
        {Fault("fault/disposition/hidden/data-1.bin"), "bash_profile"},
        {Fault("fault/disposition/star/data-1.bin"), "a_b_.bin"},
        {Fault("fault/disposition/control/data-1.bin"), "a_b.bin"},
        {Fault("fault/disposition/latin1/data-1.bin"), wxString::FromUTF8("caf\xc3\xa9.bin")},
        {Fault("fault/disposition/utf8/data-1.bin"), "data-1.bin"},
        {Fault("fault/disposition/long/data-1.bin"), wxString('x', 196) + ".bin"},
        // A redirect to a directory names nothing: the name stays.
        {Fault("fault/location/slash/data-1.bin"), "data-1.bin"},
    };
    for (const auto &row : rows) {
        FreshDestination();
        mDownloadFile *record = Add(row.address, 1);
        Run(record);
        EXPECT_EQ(record->GetStatus(), STATUS_FINISHED) << row.address << Log(record, 0);
        EXPECT_EQ(record->GetName(), row.name) << row.address;
        EXPECT_TRUE(FileExists(out + "/" + row.name)) << row.address;
        harness.list.RemoveDownloadRegister(record);
    }
    // Nothing landed beside the destination.
    EXPECT_FALSE(FileExists(TestHomeDir() + "/escape.bin"));
    EXPECT_FALSE(FileExists(out + "/a/b.bin"));
    EXPECT_FALSE(FileExists(out + "/.bash_profile"));
}

TEST_F(HttpDownloads, ServersWithoutRangesAreFetchedWhole) {
    for (const char *scenario : {"no-range", "accept-ranges-none", "wrong-range-offset"}) {
        FreshDestination();
        mDownloadFile *record = Add(Fault(wxString("fault/") + scenario + "/data-1000000.bin"), 4);
        Run(record);
        ExpectFetched(record, "data-1000000.bin");
        EXPECT_FALSE(record->IsSplitted()) << scenario;
        EXPECT_EQ(record->RestartSupport(), RESTART_NO) << scenario;
        EXPECT_TRUE(Log(record, 0).Contains("This server does not support restart.\n")) << scenario;
        // The other parts end without a line.
        EXPECT_EQ(Log(record, 1), "") << scenario;
        harness.list.RemoveDownloadRegister(record);
    }
}

TEST_F(HttpDownloads, AResumeThatGetsOtherBytesStartsOverWhole) {
    const std::string file = PeerFileBytes("data-1000000.bin");
    for (const char *scenario : {"fake-ranges", "range-from-zero", "no-range"}) {
        tag = RowTag(scenario);
        FreshDestination();
        // Part 0 holds the file's first bytes from an earlier start.
        mDownloadFile *record = Add(Fault(wxString("fault/") + scenario + "/data-1000000.bin"), 1);
        WriteBytes(PartFile(record, 0), file.substr(0, 300000));
        record->totalSize = 1000000;
        record->SetRestartSupport(true);
        Run(record);
        ExpectFetched(record, "data-1000000.bin");
        EXPECT_TRUE(Log(record, 0).Contains("The server did not send the file from the requested byte.\n"))
            << scenario << Log(record, 0);
        const auto requests = Requests();
        ASSERT_EQ(requests.size(), 2u) << scenario;
        EXPECT_NE(requests[0].bytes.find("Range: bytes=300000-\r\n"), std::string::npos) << scenario;
        EXPECT_NE(requests[1].bytes.find("Range: bytes=0-\r\n"), std::string::npos) << scenario;
        harness.list.RemoveDownloadRegister(record);
    }
}

// A server that announces ranges but answers them with the whole file:
// the pieces fail rather than take foreign bytes, and the next start
// fetches the file whole.
TEST_F(HttpDownloads, PiecesRefusedARangeAreNotSplitAgain) {
    const std::string file = PeerFileBytes("data-1000000.bin");
    mDownloadFile *record = Add(Fault("fault/fake-ranges/data-1000000.bin"), 4);
    Run(record);
    EXPECT_EQ(record->GetStatus(), STATUS_ERROR) << Log(record, 0);
    bool refused = false;
    for (int i = 1; i < 4; ++i)
        refused = refused || Log(record, i).Contains("This download cannot be fetched in pieces from this server.\n");
    EXPECT_TRUE(refused);
    ExpectPartFilesTrue(record, file);
    EXPECT_EQ(record->RestartSupport(), RESTART_NO);

    Run(record);
    ExpectFetched(record, "data-1000000.bin");
    EXPECT_FALSE(record->IsSplitted());
}

TEST_F(HttpDownloads, AFileThatChangedSizeStartsOver) {
    mDownloadFile *record = Add(Fault("fault/grows/data-1000000.bin"), 4);
    harness.options.bandWidthOption = BANDWIDTH_PER_DOWNLOAD;
    record->SetBandWidth(400);
    RunAndStopAfter(record, 300000);
    ASSERT_EQ(record->GetStatus(), STATUS_STOPPED);
    ASSERT_TRUE(record->IsSplitted());

    SetFaultGrowth(Peer::HttpFault, tag, 1);
    harness.options.bandWidthOption = BANDWIDTH_UNLIMITED;
    Run(record);
    EXPECT_EQ(record->GetStatus(), STATUS_FINISHED) << Log(record, 0);
    EXPECT_TRUE(Log(record, 0).Contains("The file size has changed since the last time.\n"));
    EXPECT_EQ(record->totalSize, 1001000);
    EXPECT_TRUE(ReadBytes(out + "/" + record->GetName()) == Grown(PeerFileBytes("data-1000000.bin"), 1));
}

// The check runs on part 0's first usable reply of a start, also when that
// comes on a later attempt (here from the second mirror).
TEST_F(HttpDownloads, TheSizeCheckDoesNotDependOnTheAttempt) {
    // The later parts take the mirrors in turn too: enough attempts that
    // none of them runs out on the failing one.
    harness.options.attempts = 10;
    mUrlList *urls = new mUrlList;
    urls->Append(new mUrlName(Fault("fault/status/503/data-1000000.bin")));
    urls->Append(new mUrlName(Fault("fault/grows/data-1000000.bin")));
    mDownloadFile *record =
        harness.list.NewDownloadRegister(urls, out, partDir, -1, 4, "", "", "", "", "", 0, 0, 0);
    const std::string before = PeerFileBytes("data-1000000.bin");
    // What an earlier start left: the layout and part 0's first bytes.
    for (int i = 0; i < 4; ++i) {
        record->partStartPoint[i] = i * 250000;
        record->partSize[i] = 250000;
    }
    WriteBytes(PartFile(record, 0), before.substr(0, 100000));
    WriteBytes(PartFile(record, 2), before.substr(500000, 100000));
    record->totalSize = 1000000;
    record->SetRestartSupport(true);
    SetFaultGrowth(Peer::HttpFault, tag, 2);

    Run(record);
    EXPECT_EQ(record->GetStatus(), STATUS_FINISHED) << Log(record, 0);
    EXPECT_TRUE(Log(record, 0).Contains("Error requesting file.\n"));
    EXPECT_TRUE(Log(record, 0).Contains("The file size has changed since the last time.\n"));
    EXPECT_TRUE(ReadBytes(out + "/" + record->GetName()) == Grown(before, 2));
}

TEST_F(HttpDownloads, ADroppedOrStalledConnectionIsResumedByTheNextAttempt) {
    harness.options.attempts = 3;
    const struct {
        const char *scenario;
        const char *message;
    } rows[] = {
        {"drop", "The connection closed before the end of the piece.\n"},
        {"stall", "Error copying file.\n"},
    };
    for (const auto &row : rows) {
        tag = RowTag(row.scenario);
        FreshDestination();
        mDownloadFile *record = Add(Fault(wxString("fault/") + row.scenario + "/data-1000000.bin"), 1);
        Run(record);
        ExpectFetched(record, "data-1000000.bin");
        EXPECT_TRUE(Log(record, 0).Contains(row.message)) << row.scenario;
        const auto requests = Requests();
        ASSERT_EQ(requests.size(), 2u) << row.scenario;
        EXPECT_NE(requests[1].bytes.find("Range: bytes=500000-\r\n"), std::string::npos) << requests[1].bytes;
        harness.list.RemoveDownloadRegister(record);
    }
}

TEST_F(HttpDownloads, HeadersAndBodiesOfEveryShape) {
    const struct {
        const char *scenario;
        bool split;
    } rows[] = {
        {"split-header", true}, {"interim-100", true}, {"lf-only", true}, {"big-header", true},
        {"chunked", false},     {"no-length", false},  {"location/on-200", true},
    };
    for (const auto &row : rows) {
        FreshDestination();
        mDownloadFile *record = Add(Fault(wxString("fault/") + row.scenario + "/data-1000000.bin"), 4);
        Run(record);
        ExpectFetched(record, "data-1000000.bin");
        EXPECT_EQ(record->IsSplitted(), row.split) << row.scenario;
        EXPECT_EQ(record->totalSize, 1000000) << row.scenario;
        harness.list.RemoveDownloadRegister(record);
    }
}

} // namespace

// Part 0's retry answered with an HTML page (a busy server's apology) is a
// failed attempt, not a finished page: the download goes on and finishes
// with the file's own bytes.
TEST_F(HttpDownloads, AnHtmlReplyToARetryIsAFailureNotAFinishedPage) {
    harness.options.attempts = 5;
    harness.options.attemptsTime = 0;
    mDownloadFile *record = Add(Fault("fault/html-retry/data-4194311.bin"), 4);
    Run(record);
    ExpectFetched(record, "data-4194311.bin");
    EXPECT_FALSE(Log(record, 0).Contains("You have downloaded a HTML file")) << Log(record, 0);
    EXPECT_FALSE(FileExists(PartFile(record, 1)));
}

// A later part whose range keeps failing ends the download as failed after
// the configured attempts: it never retries for ever behind a part 0 that
// has long finished its own range.
TEST_F(HttpDownloads, ALaterPartsFailuresAreBounded) {
    harness.options.attempts = 3;
    harness.options.attemptsTime = 0;
    for (const char *variant : {"503", "cut", "wrong-206"}) {
        FreshDestination();
        partDir = MakeTestDir(wxString("parts-") + variant); // failed rows keep their part files
        tag = RowTag(variant);
        mDownloadFile *record = Add(Fault(wxString("fault/later/") + variant + "/data-1000000.bin"), 2);
        Run(record);
        EXPECT_EQ(record->GetStatus(), STATUS_ERROR) << variant << Log(record, 1);
        size_t later = 0;
        for (const RecordedRequest &request : Requests())
            later += request.bytes.find("Range: bytes=0-") == std::string::npos;
        EXPECT_LE(later, 3u) << variant;
        harness.list.RemoveDownloadRegister(record);
    }
}

// A stop is seen within about a second in every phase, however the server
// misbehaves: a header that trickles in, an FTP server that accepts and never
// greets, a data connection that stalls (HTTP and FTP), a port whose accept
// queue is full (HTTP, FTP control and data), an FTP listing that stays
// silent. The download ends stopped, and no failure is logged.
TEST_F(HttpDownloads, AStopIsSeenWithinASecondInEveryPhase) {
    FullAcceptQueue full;
    const struct {
        const char *what;
        wxString address;
        const char *phase; // in part 0's log once the server keeps it waiting
    } rows[] = {
        {"trickling header", Fault("fault/trickle/data-1.bin"), "Range: bytes=0-"},
        {"silent FTP server", wxString::Format("ftp://127.0.0.1:%d/t/%s/x.bin", PeerPort(Peer::HttpFault), tag),
         "Trying to connect"},
        {"stalled HTTP body", Fault("fault/stall/data-1000000.bin"), "Copying file"},
        {"stalled FTP data", FaultUrl(Peer::FtpFault, tag, "stall/data-1000000.bin"), "Copying file"},
        {"HTTP, accept queue full", wxString::Format("http://127.0.0.1:%u/data-1.bin", full.Port()),
         "Trying to connect"},
        {"FTP control, accept queue full", wxString::Format("ftp://127.0.0.1:%u/data-1.bin", full.Port()),
         "Trying to connect"},
        {"FTP data, accept queue full", FaultUrl(Peer::FtpFault, tag, "pasv-full/data-1000000.bin"),
         "Requesting file"},
        {"silent FTP listing", FaultUrl(Peer::FtpFault, tag, "listing-stall/data-1000000.bin"),
         "Verifying the size"},
    };
    for (const auto &row : rows) {
        FreshDestination();
        mDownloadFile *record = Add(row.address, 1);
        ASSERT_EQ(harness.Start(record), mDownloadStarter::STARTED);
        EXPECT_TRUE(harness.WaitFor([&] { return Log(record, 0).Contains(row.phase); }, 20000)) << row.what;
        wxMilliSleep(1500);
        ASSERT_FALSE(record->IsFree()) << row.what << Log(record, 0);
        const wxLongLong_t stopped = wxGetLocalTimeMillis().GetValue();
        record->SetAsStoped(false);
        ASSERT_TRUE(harness.WaitUntilFree(record, 60000)) << row.what;
        EXPECT_LT(wxGetLocalTimeMillis().GetValue() - stopped, 2500) << row.what << Log(record, 0);
        EXPECT_EQ(record->GetStatus(), STATUS_STOPPED) << row.what;
        for (const char *failure :
             {"Unable to return the file size.", "Error establishing input stream.", "Connection denied."})
            EXPECT_FALSE(Log(record, 0).Contains(failure)) << row.what << Log(record, 0);
        harness.list.RemoveDownloadRegister(record);
    }
}

// A 416 says the range starts past the end of the file it names: the part is
// complete only when it stands exactly at that end, of the file it knows.
TEST_F(HttpDownloads, A416CompletesAPartOnlyAtTheEndOfTheFileItNames) {
    const struct {
        wxLongLong_t position, known;
        bool complete, reconnect;
    } rows[] = {
        {1000000, 1000000, true, false},
        {1200000, 1000000, false, false}, // past the end: nothing of it is held
        {1000000, 900000, false, true},   // the file changed: start over
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.position);
        FreshDestination();
        mDownloadFile *record = Add(Fault("plain/data-1000000.bin"), 1);
        record->SetAsActive();
        record->totalSize = row.known;
        record->partSize[0] = row.known;
        mPart part(record, 0, &harness.options, &harness.list, nullptr, mClock::Real());
        part.currentUrl = record->GetFirstUrl();
        part.savedSize = -1;
        part.sizeChecked = true;
        wxLongLong_t position = row.position;
        EXPECT_EQ(mHttpConnection().Connect(part, position) != nullptr, row.complete) << Log(record, 0);
        EXPECT_EQ(part.reconnect, row.reconnect) << Log(record, 0);
        EXPECT_EQ(position, row.reconnect ? 0 : row.position);
        harness.list.RemoveDownloadRegister(record);
    }
}

// Other bytes of the same size come with another strong ETag (or, without
// one, another Last-Modified): they are never joined to the bytes held.
TEST_F(HttpDownloads, AFileWhoseBytesChangeAtTheSameSizeIsNeverSpliced) {
    harness.options.attempts = 6;
    const struct {
        const char *kind;
        int parts;
    } rows[] = {{"etag", 1}, {"last-modified", 1}, {"etag", 4}};
    for (const auto &row : rows) {
        SCOPED_TRACE(wxString::Format("%s, %d parts", row.kind, row.parts));
        FreshDestination();
        tag = RowTag(wxString::Format("%s-%d", row.kind, row.parts));
        mDownloadFile *record = Add(Fault(wxString("fault/versions/") + row.kind + "/data-1000000.bin"), row.parts);
        Run(record);
        wxString logs;
        for (int i = 0; i < row.parts; ++i)
            logs += Log(record, i);
        EXPECT_EQ(record->GetStatus(), STATUS_ERROR) << logs;
        EXPECT_TRUE(logs.Contains("The file has changed on the server since")) << logs;
        EXPECT_FALSE(FileExists(out + "/" + record->GetName()));
        harness.list.RemoveDownloadRegister(record);
    }

    // The same validators on every reply: each resume goes on from its bytes.
    tag = RowTag("steady");
    FreshDestination();
    mDownloadFile *record = Add(Fault("fault/versions/steady/data-1000000.bin"), 1);
    Run(record);
    ExpectFetched(record, "data-1000000.bin");
    wxString server;
    EXPECT_EQ(record->GetValidator(&server), "ETag \"version-01\"");
    EXPECT_EQ(server, wxString::Format("http://127.0.0.1:%d", PeerPort(Peer::HttpFault)));
}

// The validator kept from an earlier start is the one a resume is judged by,
// but only against the server that gave it: a mirror names the same file
// otherwise.
TEST_F(HttpDownloads, AKeptValidatorJudgesTheResumeOnItsOwnServer) {
    harness.options.attempts = 6; // every reply ends after 300,000 bytes
    const std::string file = PeerFileBytes("data-1000000.bin");
    const wxString here = wxString::Format("http://127.0.0.1:%d", PeerPort(Peer::HttpFault));
    const wxString mirror = wxString::Format("http://localhost:%d", PeerPort(Peer::HttpFault));
    const struct {
        const wxString &server;
        bool startsOver;
    } rows[] = {{here, true}, {mirror, false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.server);
        FreshDestination();
        tag = RowTag(row.startsOver ? "here" : "mirror");
        mDownloadFile *record = Add(Fault("fault/versions/steady/data-1000000.bin"), 1);
        record->SetValidator(row.server, "ETag \"version-00\"");
        record->totalSize = 1000000;
        record->SetRestartSupport(true);
        // Held bytes of another version where it starts over, of this one
        // where it must resume.
        WriteBytes(PartFile(record, 0), row.startsOver ? std::string(1000, 'x') : file.substr(0, 1000));
        Run(record);
        ExpectFetched(record, "data-1000000.bin");
        EXPECT_EQ(Log(record, 0).Contains("The file has changed on the server since the last time."), row.startsOver)
            << Log(record, 0);
        harness.list.RemoveDownloadRegister(record);
    }
}
