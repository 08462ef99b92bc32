// The attempt loop of one part, run on the test's thread in simulated time.
#include "EngineTestSupport.h"
#include "engine/mAttemptLoop.h"
#include "engine/mPart.h"
#include "engine/mStreamSource.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/wfstream.h>

namespace {

// A server that cannot resume: every connection delivers the file from its
// first byte, and the first connections drop after `dropAfter` bytes.
class NoResumeStep : public mConnectionStep {
public:
    NoResumeStep(const wxString &path, int *drops, size_t dropAfter)
        : path(path), drops(drops), dropAfter(dropAfter) {}

    std::unique_ptr<mPartSource> Connect(mPart &part, wxLongLong_t &) override {
        part.reconnect = false;
        mDownloadFile *record = part.downloadFile;
        record->SetContentType("application/octet-stream");
        record->SetRestartSupport(false);
        wxFile file(path);
        record->totalSize = file.Length();
        record->partCompleted[0] = 0;
        auto stream = std::make_unique<wxFileInputStream>(path);
        if (*drops > 0) {
            --*drops;
            return std::make_unique<Dropping>(std::move(stream), dropAfter);
        }
        return std::make_unique<mStreamSource>(std::move(stream));
    }

private:
    class Dropping : public mPartSource {
    public:
        Dropping(std::unique_ptr<wxInputStream> stream, size_t left) : stream(std::move(stream)), left(left) {}
        bool Open(mPart &) override { return true; }
        size_t Read(void *buffer, size_t size) override {
            const size_t got = stream->Read(buffer, std::min(size, left)).LastRead();
            left -= got;
            return got;
        }

    private:
        std::unique_ptr<wxInputStream> stream;
        size_t left;
    };

    wxString path;
    int *drops;
    size_t dropAfter;
};

class Loop : public mAttemptLoop {
public:
    Loop(mPart &part, std::unique_ptr<mConnectionStep> (*make)(void *), void *context)
        : mAttemptLoop(part), make(make), context(context) {}

protected:
    std::unique_ptr<mConnectionStep> StepFor(const mUrlName &url) override {
        return make ? make(context) : mAttemptLoop::StepFor(url);
    }

private:
    std::unique_ptr<mConnectionStep> (*make)(void *);
    void *context;
};

class AttemptLoop : public testing::Test {
protected:
    AttemptLoop() {
        dir = MakeTestDir("dl");
        harness.clock = &clock;
    }

    // Runs part 0 of a one-part download of `address` to its end, as its
    // thread would, right after the start routine.
    mDownloadFile *RunOnePart(const wxString &address, std::unique_ptr<mConnectionStep> (*make)(void *) = nullptr,
                              void *context = nullptr) {
        record = harness.AddDownload(address, 1, dir);
        return Rerun(make, context);
    }

    mDownloadFile *Rerun(std::unique_ptr<mConnectionStep> (*make)(void *) = nullptr, void *context = nullptr) {
        record->PutOnQueue();
        record->WaitSplit();
        mPart part(record, 0, &harness.options, &harness.list, nullptr, clock);
        Loop(part, make, context).Run();
        return record;
    }

    wxString Log() { return EngineHarness::LogText(record, 0); }

    EngineHarness harness;
    FakeClock clock;
    wxString dir;
    mDownloadFile *record = nullptr;
};

} // namespace

TEST_F(AttemptLoop, AOnePartLocalDownloadFinishes) {
    const std::string bytes = PatternBytes(700000);
    WriteBytes(dir + "/src.bin", bytes);
    MakeTestDir("out");
    record = harness.AddDownload("file://" + dir + "/src.bin", 1, TestHomeDir() + "/out");
    Rerun();
    EXPECT_EQ(record->GetStatus(), STATUS_FINISHED);
    EXPECT_TRUE(record->IsSplitted()); // one range covering the whole file
    EXPECT_EQ(ReadBytes(TestHomeDir() + "/out/src.bin"), bytes);
    EXPECT_EQ(record->GetMD5(), DigestOf(bytes));
    EXPECT_EQ(record->GetCurrentAttempt(), 2);
}

TEST_F(AttemptLoop, WithOneAttemptOrNoneAFailureGivesUpAtOnce) {
    for (int attempts : {0, 1}) {
        harness.options.attempts = attempts;
        harness.options.attemptsTime = 30;
        const wxLongLong_t before = clock.NowMs();
        RunOnePart("file://" + dir + "/missing.bin");
        EXPECT_EQ(record->GetStatus(), STATUS_ERROR) << attempts;
        EXPECT_TRUE(record->abortDownload) << attempts;
        EXPECT_EQ(Log(), "Looking for file missing.bin...\nFile not found.\n") << attempts;
        EXPECT_LT(clock.NowMs() - before, 1000) << attempts;
    }
}

TEST_F(AttemptLoop, FailedAttemptsArePausedAndCounted) {
    harness.options.attempts = 3;
    harness.options.attemptsTime = 30;
    const wxLongLong_t before = clock.NowMs();
    RunOnePart("file://" + dir + "/missing.bin");
    EXPECT_EQ(record->GetStatus(), STATUS_ERROR);
    EXPECT_GE(clock.NowMs() - before, 60000);
    EXPECT_EQ(Log(), "Looking for file missing.bin...\nFile not found.\n"
                     "New attempt in 30 seconds\nAttempt 2 of 3 ...\n"
                     "Looking for file missing.bin...\nFile not found.\n"
                     "New attempt in 30 seconds\nAttempt 3 of 3 ...\n"
                     "Looking for file missing.bin...\nFile not found.\n");
}

TEST_F(AttemptLoop, ProtocolsWithoutAStepFailAtOnce) {
    harness.options.attempts = 5;
    for (const char *address : {"https://host/f.bin", "gopher://host/f.bin"}) {
        RunOnePart(address);
        EXPECT_EQ(record->GetStatus(), STATUS_ERROR) << address;
        EXPECT_EQ(Log(), "This protocol isn't supported.\n") << address;
    }
}

TEST_F(AttemptLoop, TheProxyPlaysNoPartForLocalFilesButMustBeAnHttpAddress) {
    const std::string bytes = PatternBytes(1000);
    WriteBytes(dir + "/src.bin", bytes);
    MakeTestDir("out");
    mProxySettings proxy;
    proxy.use = true;
    proxy.server = "127.0.0.1";
    proxy.port = "3128";
    harness.options.SetProxy(proxy);
    record = harness.AddDownload("file://" + dir + "/src.bin", 1, TestHomeDir() + "/out");
    Rerun();
    EXPECT_EQ(record->GetStatus(), STATUS_FINISHED);
    EXPECT_EQ(ReadBytes(TestHomeDir() + "/out/src.bin"), bytes);

    // An address of another kind ends the download before any attempt.
    proxy.server = "ftp://127.0.0.1";
    harness.options.SetProxy(proxy);
    harness.options.attempts = 5;
    RunOnePart("file://" + dir + "/src.bin");
    EXPECT_EQ(record->GetStatus(), STATUS_ERROR);
    EXPECT_EQ(Log(), "\nProxy not found.\n");
}

std::unique_ptr<mConnectionStep> MakeNoResume(void *context);

struct NoResumeServer {
    wxString path;
    int drops;
};

std::unique_ptr<mConnectionStep> MakeNoResume(void *context) {
    auto *server = static_cast<NoResumeServer *>(context);
    return std::make_unique<NoResumeStep>(server->path, &server->drops, 300000);
}

TEST_F(AttemptLoop, ARetryWithoutResumeStartsOverInsteadOfAppending) {
    // 800,000 bytes from a server that cannot resume and drops the first two
    // connections after 300,000 bytes: every retry starts from byte 0.
    const std::string bytes = PatternBytes(800000);
    WriteBytes(dir + "/src.bin", bytes);
    MakeTestDir("out");
    harness.options.attempts = 5;
    NoResumeServer server{dir + "/src.bin", 2};
    record = harness.AddDownload("http://127.0.0.1:9/src.bin", 1, TestHomeDir() + "/out");
    Rerun(MakeNoResume, &server);
    EXPECT_EQ(record->GetStatus(), STATUS_FINISHED) << Log();
    EXPECT_EQ(server.drops, 0);
    EXPECT_EQ(ReadBytes(TestHomeDir() + "/out/src.bin"), bytes);

    // A start that finds part of the file from an earlier start does the same.
    record = harness.AddDownload("http://127.0.0.1:9/src.bin", 4, TestHomeDir() + "/out",
                                 MakeTestDir("parts"));
    WriteBytes(TestHomeDir() + "/parts/.src.bin.tarnvale0", bytes.substr(0, 123456));
    server.drops = 0;
    Rerun(MakeNoResume, &server);
    EXPECT_EQ(record->GetStatus(), STATUS_FINISHED) << Log();
    EXPECT_FALSE(record->IsSplitted());
    EXPECT_EQ(ReadBytes(TestHomeDir() + "/out/" + record->GetName()), bytes);
}

TEST_F(AttemptLoop, AMetalinkDocumentFetchedAgainLeavesTheFilesPartFilesAlone) {
    // A download that came from a metalink document, after a restart of the
    // program: its data is gone, so the document is fetched again first.
    const std::string document = "<metalink>fixture</metalink>";
    WriteBytes(dir + "/doc.metalink", document);
    const wxString out = MakeTestDir("out");
    const wxString parts = MakeTestDir("parts");
    record = harness.AddDownload("file://" + dir + "/doc.metalink", 1, out, parts);
    harness.list.ChangeName(record, "file.iso");
    record->SetToReGetMetalinkWhenNeeded(true);
    WriteBytes(parts + "/.file.iso.tarnvale0", "bytes of the file itself");
    WriteBytes(parts + "/.doc.metalink.tarnvale0", "left by an earlier attempt");
    Rerun();
    EXPECT_EQ(record->GetName(), "doc.metalink");
    // This document names no file: it is read, fails, and stays.
    EXPECT_EQ(record->GetStatus(), STATUS_ERROR) << Log();
    EXPECT_TRUE(Log().EndsWith("Error retrieving Metalink data\n")) << Log();
    EXPECT_EQ(ReadBytes(out + "/doc.metalink"), document);
    EXPECT_EQ(ReadBytes(parts + "/.file.iso.tarnvale0"), "bytes of the file itself");
}

namespace {

// Simulated time that stops the download at a given moment, from inside a
// sleep: as a user's stop that arrives between two looks of the part.
class StoppingClock : public FakeClock {
public:
    void SleepMs(int ms) override {
        FakeClock::SleepMs(ms);
        if (record && NowMs() >= stopAt) {
            record->SetAsStoped(false);
            record = nullptr;
        }
    }
    mDownloadFile *record = nullptr;
    wxLongLong_t stopAt = 0;
};

} // namespace

// The stop comes with the last sleep of the pause, after the pause's own
// look at the status: the next attempt must not set the part active over it.
TEST_F(AttemptLoop, AStopIsNeverLostToTheNextAttempt) {
    harness.options.attempts = 5;
    harness.options.attemptsTime = 1;
    record = harness.AddDownload("file://" + dir + "/missing.bin", 1, dir);
    record->PutOnQueue();
    record->WaitSplit();
    StoppingClock stopping;
    stopping.record = record;
    stopping.stopAt = stopping.NowMs() + 1000;
    mPart part(record, 0, &harness.options, &harness.list, nullptr, stopping);
    Loop(part, nullptr, nullptr).Run();
    EXPECT_EQ(record->GetStatus(), STATUS_STOPPED) << Log();
    EXPECT_EQ(Log(), "Looking for file missing.bin...\nFile not found.\n"
                     "New attempt in 1 seconds\nCanceled.\n");
}

// A stored record without a destination is refused, never fetched into the
// directory the program was started from.
TEST_F(AttemptLoop, ARecordWithoutADestinationIsRefused) {
    const std::string bytes = PatternBytes(1000);
    WriteBytes(dir + "/src.bin", bytes);
    const wxString cwd = MakeTestDir("cwd");
    const wxString before = wxGetCwd();
    ASSERT_TRUE(wxSetWorkingDirectory(cwd));
    for (const wxString &partDir : {wxString(), MakeTestDir("parts")}) {
        harness.options.attempts = 3;
        record = harness.AddDownload("file://" + dir + "/src.bin", 1, "", partDir);
        Rerun();
        EXPECT_EQ(record->GetStatus(), STATUS_ERROR) << partDir;
        EXPECT_EQ(Log(), "The download has no destination directory: choose one in its properties.\n");
        EXPECT_FALSE(FileExists(cwd + "/src.bin"));
        EXPECT_FALSE(FileExists(cwd + "/.src.bin.tarnvale0"));
        harness.list.RemoveDownloadRegister(record);
    }
    wxSetWorkingDirectory(before);
}

// A password or a proxy authorization that the keyring did not give at load
// is the reference to its item (the test process has no keyring): the
// download fails before any connection, so the reference is never sent.
TEST_F(AttemptLoop, ASecretNotInTheKeyringFailsTheDownload) {
    const wxString reference = "{TVK1}0123456789abcdef0123456789abcdef";
    WriteBytes(dir + "/src.bin", PatternBytes(1000));
    struct Case {
        wxString password, authorization, log;
    } cases[] = {
        {reference, "", "The password of this download is not in the keyring.\n"},
        {"", reference, "The proxy's authorization is not in the keyring.\n"},
    };
    for (const Case &c : cases) {
        mProxySettings proxy;
        proxy.use = !c.authorization.empty();
        proxy.server = "127.0.0.1";
        proxy.port = "3128";
        proxy.authString = c.authorization;
        harness.options.SetProxy(proxy);
        mUrlList *urls = new mUrlList;
        urls->Append(new mUrlName("file://" + dir + "/src.bin"));
        const wxString out = MakeTestDir("out");
        record = harness.list.NewDownloadRegister(urls, out, "", -1, 1, "bob", c.password, "", "", "", 0, 0, 0);
        Rerun();
        EXPECT_EQ(record->GetStatus(), STATUS_ERROR) << Log();
        EXPECT_EQ(Log(), c.log);
        EXPECT_FALSE(FileExists(out + "/src.bin")) << c.log;
        EXPECT_FALSE(FileExists(out + "/.src.bin.tarnvale0")) << c.log;
        harness.list.RemoveDownloadRegister(record);
    }
}
