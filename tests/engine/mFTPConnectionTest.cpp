// FTP downloads against the real FTP peers: pyftpdlib (a user and anonymous),
// vsftpd (anonymous) and the fault-injecting server.
#include "EngineTestSupport.h"
#include "engine/mFTP.h"
#include "engine/mFTPConnection.h"
#include "engine/mPart.h"
#include "support/Peers.h"

#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <wx/filefn.h>
#include <wx/socket.h>
#include <wx/time.h>

namespace {

class FTP : public testing::Test {
protected:
    FTP() {
        dest = MakeTestDir("dest");
        harness.options.attempts = 3;
        harness.options.attemptsTime = 0;
    }

    mDownloadFile *Add(const wxString &address, int parts, const wxString &user = "",
                       const wxString &password = "") {
        mUrlList *urls = new mUrlList;
        urls->Append(new mUrlName(address));
        return harness.list.NewDownloadRegister(urls, dest, "", -1, parts, user, password, "", "", "", 0, 0, 0);
    }

    // Runs a whole download to its end.
    void Fetch(mDownloadFile *record) {
        ASSERT_EQ(harness.Start(record), mDownloadStarter::STARTED);
        ASSERT_TRUE(harness.WaitUntilFree(record)) << EngineHarness::LogText(record, 0);
    }

    // Part `index`'s connection step alone, on a record that is active.
    std::unique_ptr<mPartSource> Step(mDownloadFile *record, int index, wxLongLong_t &position) {
        record->SetAsActive();
        part = std::make_unique<mPart>(record, index, &harness.options, &harness.list, nullptr, mClock::Real());
        part->currentUrl = record->GetFirstUrl();
        part->savedSize = -1;
        return mFTPConnection().Connect(*part, position);
    }

    static std::string Commands(const wxString &tag) {
        std::string all;
        for (const RecordedRequest &r : RecordedRequests(Peer::FtpFault, tag))
            all += r.bytes;
        return all;
    }

    EngineHarness harness;
    wxString dest;
    std::unique_ptr<mPart> part;
};

struct WholeCase {
    const char *label;
    Peer peer;
    const char *file;
    int parts;
    bool withLogin;
};

} // namespace

TEST_F(FTP, DownloadsAreByteIdenticalUnsplitAndSplit) {
    const WholeCase cases[] = {
        {"pyftpd user, split", Peer::Pyftpd, "data-1000000.bin", 4, true},
        {"pyftpd anonymous, unsplit", Peer::Pyftpd, "data-500000.bin", 4, false},
        {"pyftpd, blank in the name", Peer::Pyftpd, "name with space.bin", 1, false},
        {"vsftpd anonymous, split", Peer::Vsftpd, "data-4194311.bin", 5, false},
        {"vsftpd, empty file", Peer::Vsftpd, "data-0.bin", 2, false},
    };
    for (const WholeCase &c : cases) {
        SCOPED_TRACE(c.label);
        mDownloadFile *record = Add(PeerUrl(c.peer, c.file), c.parts, c.withLogin ? PeerUser() : "",
                                    c.withLogin ? PeerPassword() : "");
        Fetch(record);
        EXPECT_EQ(record->GetStatus(), STATUS_FINISHED) << EngineHarness::LogText(record, 0);
        EXPECT_EQ(ReadBytes(dest + "/" + record->GetName()), PeerFileBytes(c.file)) << record->GetName();
        EXPECT_EQ(record->IsSplitted(), c.parts > 1 && PeerFileBytes(c.file).size() > 500000);
    }
}

TEST_F(FTP, ResumesAfterAStopOnServersThatForgetTheRestartPosition) {
    // REST goes right before RETR, so even a server that keeps it only for
    // the very next command resumes correctly.
    const wxString tag = UniqueTag();
    for (const char *scenario : {"normal", "rest-forgotten", "rest-strict"}) {
        SCOPED_TRACE(scenario);
        mDownloadFile *record = Add(FaultUrl(Peer::FtpFault, tag, wxString(scenario) + "/data-4194311.bin"), 3);
        record->SetBandWidth(600);
        ASSERT_EQ(harness.Start(record), mDownloadStarter::STARTED);
        ASSERT_TRUE(harness.WaitFor([&] { return record->partCompleted[2] > 100000; }));
        record->SetAsStoped(true);
        ASSERT_TRUE(harness.WaitUntilFree(record));
        record->SetBandWidth(0);
        Fetch(record);
        EXPECT_EQ(record->GetStatus(), STATUS_FINISHED) << EngineHarness::LogText(record, 2);
        EXPECT_EQ(ReadBytes(dest + "/data-4194311.bin"), PeerFileBytes("data-4194311.bin"));
    }
    // Every RETR follows a REST directly on its connection.
    std::map<int, std::string> previous;
    int retrieves = 0;
    for (const RecordedRequest &r : RecordedRequests(Peer::FtpFault, tag)) {
        if (r.bytes.rfind("RETR ", 0) == 0) {
            ++retrieves;
            EXPECT_EQ(previous[r.connection].substr(0, 5), "REST ") << r.bytes;
        }
        previous[r.connection] = r.bytes;
    }
    EXPECT_GE(retrieves, 12);
}

TEST_F(FTP, ARefusedRestartStartsPartZeroOverInsteadOfAppending) {
    const wxString tag = UniqueTag();
    mDownloadFile *record = Add(FaultUrl(Peer::FtpFault, tag, "rest-refused/data-1000000.bin"), 4);
    // Bytes of an earlier start that the server cannot continue from.
    WriteBytes(record->GetTemporaryDestination() + "/." + record->GetName() + ".tarnvale0",
               PeerFileBytes("data-1000000.bin").substr(0, 12345));
    Fetch(record);
    EXPECT_EQ(record->GetStatus(), STATUS_FINISHED) << EngineHarness::LogText(record, 0);
    EXPECT_FALSE(record->IsSplitted());
    EXPECT_EQ(ReadBytes(dest + "/data-1000000.bin"), PeerFileBytes("data-1000000.bin"));
    EXPECT_TRUE(EngineHarness::LogText(record, 0).Contains("This server does not support restart."));
}

TEST_F(FTP, APartOtherThanZeroGivesUpWhenRestartIsRefused) {
    mDownloadFile *record = Add(FaultUrl(Peer::FtpFault, UniqueTag(), "rest-refused/data-1000000.bin"), 2);
    record->partStartPoint[1] = 500000;
    wxLongLong_t position = 500000;
    EXPECT_FALSE(Step(record, 1, position));
    EXPECT_TRUE(EngineHarness::LogText(record, 1).EndsWith("...\nThis server does not support restart.\n"));
}

struct SizeCase {
    const char *scenario;
    const char *name;
    wxLongLong_t size;
};

TEST_F(FTP, TheSizeComesFromSizeOrTheListings) {
    if (!wxSocketBase::IsInitialized())
        wxSocketBase::Initialize();
    const wxLongLong_t full = 1000000;
    const SizeCase cases[] = {
        {"normal", "data-1000000.bin", full},
        {"size-500", "data-1000000.bin", full},          // Unix line of the detailed listing
        {"size-500-windows", "data-1000000.bin", full},  // Windows line
        {"size-three-words", "data-1000000.bin", full},  // "213 N bytes" does not count
        {"upper-case", "data-1000000.bin", full},        // found again as DATA-1000000.BIN
        {"multiline", "data-1000000.bin", full},
        {"no-size", "data-1000000.bin", -1},
    };
    for (const SizeCase &c : cases) {
        SCOPED_TRACE(c.scenario);
        mDownloadFile *record =
            Add(FaultUrl(Peer::FtpFault, UniqueTag(), wxString(c.scenario) + "/" + c.name), 1);
        wxLongLong_t position = 0;
        auto source = Step(record, 0, position);
        const wxString log = EngineHarness::LogText(record, 0);
        if (c.size < 0) {
            EXPECT_FALSE(source);
            EXPECT_TRUE(log.EndsWith("Unable to return the file size.\n")) << log;
            EXPECT_TRUE(record->abortDownload);
        } else {
            ASSERT_TRUE(source) << log;
            EXPECT_EQ(record->totalSize, c.size);
            EXPECT_TRUE(log.Contains("File size: 1000000\n")) << log;
            EXPECT_EQ(record->RestartSupport(), RESTART_YES);
            // The file is retrieved under the address's own name, which this
            // server does not know.
            if (wxString(c.scenario) == "upper-case")
                continue;
            ASSERT_TRUE(source->Open(*part));
            char buffer[100];
            size_t got = 0;
            for (int i = 0; i < 200 && got == 0; ++i)
                got = source->Read(buffer, sizeof buffer);
            EXPECT_GT(got, 0u);
            EXPECT_EQ(std::string(buffer, got), PeerFileBytes("data-1000000.bin").substr(0, got));
        }
    }
}

TEST_F(FTP, TheLoginIsTheRecordsOrAnonymous) {
    const wxString tag = UniqueTag();
    wxLongLong_t position = 0;
    Step(Add(FaultUrl(Peer::FtpFault, tag, "normal/data-1.bin"), 1, "someone", "secret"), 0, position);
    Step(Add(FaultUrl(Peer::FtpFault, tag, "normal/data-1.bin"), 1, "ignored", ""), 0, position);
    const std::string commands = Commands(tag);
    EXPECT_NE(commands.find("USER someone\r\nPASS secret\r\n"), std::string::npos) << commands;
    EXPECT_NE(commands.find("USER anonymous\r\nPASS "), std::string::npos) << commands;
    EXPECT_EQ(commands.find("USER ignored"), std::string::npos);

    mDownloadFile *refused = Add(FaultUrl(Peer::FtpFault, tag, "normal/data-1.bin"), 1, "refused", "x");
    EXPECT_FALSE(Step(refused, 0, position));
    EXPECT_TRUE(EngineHarness::LogText(refused, 0).EndsWith("\nConnection denied.\n"));
}

TEST_F(FTP, NoLineEndReachesTheServer) {
    const wxString tag = UniqueTag();
    // Escaped line ends and a zero byte in the address are refused before
    // any connection.
    for (const char *path : {"normal/a%0D%0ADELE%20data-1.bin", "normal/a%0Ab.bin", "normal%0D/data-1.bin",
                             "normal/nul%00.bin"}) {
        SCOPED_TRACE(path);
        mDownloadFile *record = Add(FaultUrl(Peer::FtpFault, tag, path), 1);
        wxLongLong_t position = 0;
        EXPECT_FALSE(Step(record, 0, position));
        EXPECT_TRUE(record->abortDownload);
        EXPECT_EQ(EngineHarness::LogText(record, 0),
                  "The address holds a line break or a zero byte: refused.\n");
    }
    EXPECT_TRUE(RecordedRequests(Peer::FtpFault, tag).empty());

    // A listing with such names (the fallback of a missing size) sends none
    // of them back.
    mDownloadFile *record = Add(FaultUrl(Peer::FtpFault, tag, "crlf-names/EVIL"), 1);
    wxLongLong_t position = 0;
    EXPECT_FALSE(Step(record, 0, position));
    const std::vector<RecordedRequest> lines = RecordedRequests(Peer::FtpFault, tag);
    ASSERT_FALSE(lines.empty());
    for (const RecordedRequest &r : lines) {
        EXPECT_EQ(r.bytes.find_first_of(std::string("\r\n\0", 3)), r.bytes.size() - 2) << r.bytes;
        EXPECT_EQ(r.bytes.find("DELE"), std::string::npos) << r.bytes;
    }
}

TEST_F(FTP, AChangedSizeRemovesThePartFilesAndStartsOver) {
    mDownloadFile *record = Add(FaultUrl(Peer::FtpFault, UniqueTag(), "normal/data-500001.bin"), 2);
    record->totalSize = 1000;
    const wxString partFile = record->GetTemporaryDestination() + "/." + record->GetName() + ".tarnvale1";
    WriteBytes(partFile, "old");
    record->partCompleted[1] = 3;
    wxLongLong_t position = 40;
    EXPECT_FALSE(Step(record, 0, position));
    EXPECT_TRUE(part->reconnect);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(record->totalSize, 500001);
    EXPECT_FALSE(FileExists(partFile));
    EXPECT_EQ(record->partCompleted[1], 0);
    EXPECT_TRUE(EngineHarness::LogText(record, 0).EndsWith("Removing the partially downloaded files...\n"));
}

TEST_F(FTP, MissingDirectoriesAndHostsFailTheAttempt) {
    wxLongLong_t position = 0;
    mDownloadFile *record = Add(FaultUrl(Peer::FtpFault, UniqueTag(), "no-such-dir/data-1.bin"), 1);
    EXPECT_FALSE(Step(record, 0, position));
    EXPECT_TRUE(EngineHarness::LogText(record, 0).EndsWith("Invalid directory.\n"));
    EXPECT_FALSE(record->abortDownload);
    record = Add("ftp://no-such-host.invalid/file.bin", 1);
    EXPECT_FALSE(Step(record, 0, position));
    EXPECT_TRUE(EngineHarness::LogText(record, 0).EndsWith("\nHost not found.\n"));
}

// A reply that never ends, or has no code, is no reply: the attempt fails
// (and may be retried) instead of reading on for ever or taking it as success.
TEST_F(FTP, HostileRepliesFailTheAttempt) {
    for (const char *scenario : {"endless-reply", "garbled-reply"}) {
        SCOPED_TRACE(scenario);
        mDownloadFile *record = Add(FaultUrl(Peer::FtpFault, UniqueTag(), wxString(scenario) + "/data-1.bin"), 1);
        wxLongLong_t position = 0;
        EXPECT_FALSE(Step(record, 0, position));
        EXPECT_TRUE(EngineHarness::LogText(record, 0).EndsWith("Invalid directory.\n"))
            << EngineHarness::LogText(record, 0);
        EXPECT_FALSE(record->abortDownload);
    }
}

TEST(FTPPassiveReply, GivesTheAddressOfSixNumbers) {
    const struct {
        const char *reply;
        const char *host; // null: refused
        unsigned short port;
    } rows[] = {
        {"227 Entering Passive Mode (127,0,0,1,111,41).", "127.0.0.1", 111 * 256 + 41},
        {"227 Entering Passive Mode 10,1,2,3,0,21", "10.1.2.3", 21},
        {"227 =192,168,0,9,255,255", "192.168.0.9", 65535},
        {"227 Entering Passive Mode (127,0,0,1,0,0).", nullptr, 0},
        {"227 Entering Passive Mode (127,0,0,256,4,1).", nullptr, 0},
        {"227 Entering Passive Mode (127,0,0,1,4).", nullptr, 0},
        {"227 Entering Passive Mode (127,0,0,1,4,99999999999999999999).", nullptr, 0},
        {"227 Entering Passive Mode.", nullptr, 0},
        {"227", nullptr, 0},
        {"", nullptr, 0},
    };
    for (const auto &row : rows) {
        wxString host;
        unsigned short port = 0;
        EXPECT_EQ(mFTP::PassiveAddress(row.reply, &host, &port), row.host != nullptr) << row.reply;
        if (row.host) {
            EXPECT_EQ(host, row.host) << row.reply;
            EXPECT_EQ(port, row.port) << row.reply;
        }
    }
}

TEST_F(FTP, AStopEndsTheStepQuietly) {
    mDownloadFile *record = Add(FaultUrl(Peer::FtpFault, UniqueTag(), "normal/data-1.bin"), 1);
    record->SetAsStoped(false);
    part = std::make_unique<mPart>(record, 0, &harness.options, &harness.list, nullptr, mClock::Real());
    part->currentUrl = record->GetFirstUrl();
    wxLongLong_t position = 0;
    EXPECT_FALSE(mFTPConnection().Connect(*part, position));
    EXPECT_EQ(record->GetPartMessage(0), "");
}

// Every part's bytes come from the file the layout was made for: a file that
// grows between the parts' connections fails the download, which never
// finishes as a file matching no version of the server's.
TEST_F(FTP, APartSeeingAnotherSizeThanTheLayoutFailsTheDownload) {
    harness.options.attempts = 1;
    mDownloadFile *record = Add(FaultUrl(Peer::FtpFault, UniqueTag(), "grows-each/data-1000000.bin"), 3);
    Fetch(record);
    EXPECT_EQ(record->GetStatus(), STATUS_ERROR) << EngineHarness::LogText(record, 1);
    wxString logs;
    for (int i = 1; i < 3; ++i)
        logs += EngineHarness::LogText(record, i);
    EXPECT_TRUE(logs.Contains("The file size has changed since the download began.")) << logs;
    EXPECT_FALSE(FileExists(dest + "/data-1000000.bin"));
}

// Once a start has laid the download out, every range must come from the
// file of that layout: a part that meets another size, part 0 on a later
// connection included, fails the download and never starts part 0 over
// under the old layout (that filed the first bytes of the new file as the
// finished download).
TEST_F(FTP, AChangedFileInASplitStartFailsTheDownload) {
    const wxString tag = UniqueTag();
    SetFaultGrowth(Peer::FtpFault, tag, 1);
    const struct {
        int index;
        wxLongLong_t total; // part 0 may already have taken the new size
    } rows[] = {{0, 1000000}, {1, 1001000}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.index);
        mDownloadFile *record = Add(FaultUrl(Peer::FtpFault, tag, "grows/data-1000000.bin"), 4);
        wxLongLong_t position;
        part = PartOfASplitStart(harness, record, 1000000, row.index, record->GetFirstUrl(), "held", &position);
        record->totalSize = row.total;
        EXPECT_FALSE(mFTPConnection().Connect(*part, position));
        EXPECT_TRUE(record->abortDownload);
        EXPECT_FALSE(part->reconnect);
        EXPECT_EQ(record->totalSize, row.total);
        EXPECT_EQ(ReadBytes(part->PartFilePath(row.index)), "held");
        EXPECT_TRUE(EngineHarness::LogText(record, row.index)
                        .EndsWith("The file size has changed since the download began.\n"))
            << EngineHarness::LogText(record, row.index);
        harness.list.RemoveDownloadRegister(record);
    }
}

// A file that changes on every login (growing, or a hostile server) while
// every transfer is cut: the start-overs and logins end with the attempts.
// Fetched whole, part 0 starts over; laid out in ranges, the download fails.
TEST_F(FTP, AFileThatKeepsChangingEndsWithTheAttempts) {
    const struct {
        const char *file;
        const char *message;
    } rows[] = {{"data-1.bin", "The file size has changed since the last time."},
                {"data-500000.bin", "The file size has changed since the download began."}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.file);
        const wxString tag = UniqueTag().Right(60) + wxString::Format("-%d", static_cast<int>(&row - rows));
        mDownloadFile *record = Add(FaultUrl(Peer::FtpFault, tag, wxString("grows-each-drop/") + row.file), 1);
        ASSERT_EQ(harness.Start(record), mDownloadStarter::STARTED);
        const bool ended = harness.WaitUntilFree(record, 30000);
        if (!ended) {
            record->SetAsStoped(false);
            ASSERT_TRUE(harness.WaitUntilFree(record));
        }
        EXPECT_TRUE(ended) << "still starting over after 30 s";
        const wxString log = EngineHarness::LogText(record, 0);
        EXPECT_EQ(record->GetStatus(), STATUS_ERROR) << log;
        size_t logins = 0;
        for (const RecordedRequest &r : RecordedRequests(Peer::FtpFault, tag))
            logins += r.bytes.rfind("USER ", 0) == 0;
        // One login per attempt and one per start-over at most.
        EXPECT_LE(logins, 2u * harness.options.attempts) << log;
        EXPECT_TRUE(log.Contains(row.message)) << log;
        EXPECT_FALSE(FileExists(dest + "/" + row.file));
    }
}

// Servers that would mislead the client still give the file: a PASV reply
// naming another host (only its port counts: 127.0.0.2 serves other bytes
// there), a multi-line reply holding a line with another code and a blank
// (it does not end the reply to CWD).
TEST_F(FTP, MisleadingRepliesStillGiveTheFile) {
    const struct {
        const char *scenario;
        const char *file;
    } rows[] = {{"pasv-elsewhere", "data-1000000.bin"}, {"nested-code", "data-500000.bin"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.scenario);
        mDownloadFile *record =
            Add(FaultUrl(Peer::FtpFault, UniqueTag(), wxString(row.scenario) + "/" + row.file), 1);
        Fetch(record);
        EXPECT_EQ(record->GetStatus(), STATUS_FINISHED) << EngineHarness::LogText(record, 0);
        EXPECT_TRUE(ReadBytes(dest + "/" + row.file) == PeerFileBytes(row.file));
    }
}

// A name that is not UTF-8 reaches the server as its bytes, neither escaped
// nor encoded again.
TEST_F(FTP, ANameThatIsNotUtf8GoesOnTheWireAsItsBytes) {
    const wxString tag = UniqueTag();
    mDownloadFile *record = Add(FaultUrl(Peer::FtpFault, tag, "latin1-names/caf%E9-data-500000.bin"), 1);
    Fetch(record);
    EXPECT_EQ(record->GetStatus(), STATUS_FINISHED) << EngineHarness::LogText(record, 0);
    EXPECT_TRUE(ReadBytes(dest + "/" + record->GetName()) == PeerFileBytes("data-500000.bin"));
    const std::string commands = Commands(tag);
    for (const char *verb : {"NLST", "SIZE", "RETR"})
        EXPECT_NE(commands.find(std::string(verb) + " caf\xe9-data-500000.bin\r\n"), std::string::npos)
            << verb << " in " << commands;
}

// The same against vsftpd, with a file of that name of its own.
TEST_F(FTP, VsftpdServesANameThatIsNotUtf8) {
    const wxString folder = UniqueTag();
    const std::string dir = (PeerDataDir() + "/" + folder).utf8_string();
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    const std::string bytes = PatternBytes(300000, 7);
    FILE *file = fopen((dir + "/caf\xe9.bin").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    fclose(file);
    chmod((dir + "/caf\xe9.bin").c_str(), 0644);
    mDownloadFile *record = Add(PeerUrl(Peer::Vsftpd, folder + "/caf%E9.bin"), 1);
    Fetch(record);
    EXPECT_EQ(record->GetStatus(), STATUS_FINISHED) << EngineHarness::LogText(record, 0);
    EXPECT_TRUE(ReadBytes(dest + "/" + record->GetName()) == bytes);
}

TEST(FTPWireText, GivesBackTheBytesItWasMadeOf) {
    for (const std::string bytes : {"caf\xe9.bin", "caf\xc3\xa9.bin", "\xed\xb3\xa9", "plain", ""}) {
        EXPECT_EQ(mFTP::ToWire(mFTP::FromWire(bytes)), bytes) << bytes;
    }
    EXPECT_EQ(mFTP::FromWire("caf\xc3\xa9"), wxString::FromUTF8("caf\xc3\xa9"));
}

// The end of the data connection is the end of the bytes: the attempt fails
// at once, and a server that says nothing after it is not waited for long.
TEST_F(FTP, ADataConnectionClosedEarlyEndsTheAttemptAtOnce) {
    for (const char *scenario : {"drop", "drop-silent"}) {
        SCOPED_TRACE(scenario);
        mDownloadFile *record = Add(FaultUrl(Peer::FtpFault, UniqueTag(), wxString(scenario) + "/data-1000000.bin"), 1);
        const wxLongLong_t start = wxGetLocalTimeMillis().GetValue();
        Fetch(record);
        const wxString log = EngineHarness::LogText(record, 0);
        EXPECT_EQ(record->GetStatus(), STATUS_FINISHED) << log;
        EXPECT_TRUE(ReadBytes(dest + "/data-1000000.bin") == PeerFileBytes("data-1000000.bin"));
        EXPECT_TRUE(log.Contains("The connection closed before the end of the piece.")) << log;
        EXPECT_FALSE(log.Contains("Error copying file.")) << log;
        // A generous bound: a minute per attempt before.
        EXPECT_LT(wxGetLocalTimeMillis().GetValue() - start, 30000);
        wxRemoveFile(dest + "/data-1000000.bin");
    }
}
