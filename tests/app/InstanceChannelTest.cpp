// The single-instance channel: its message encoding, its private directory
// and socket, both sides' answers and time bounds, and what it asks of the
// main window.
#include "AppTestSupport.h"

#include "app/mApplication.h"
#include "app/mInstanceChannel.h"
#include "support/GuiEvents.h"
#include "support/TestHome.h"
#include "support/WxPrint.h"

#include "../dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>
#include <wx/utils.h>

#include "model/mConfiguration.h"
#include "model/mStagedFile.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

// A runtime directory of the test's own for the channel's socket.
class RuntimeDir {
public:
    RuntimeDir() : path(TestHomeDir() + "/run") {
        mkdir(path.fn_str(), 0700);
        hadOld = wxGetEnv("XDG_RUNTIME_DIR", &old);
        wxSetEnv("XDG_RUNTIME_DIR", path);
    }
    ~RuntimeDir() {
        if (hadOld)
            wxSetEnv("XDG_RUNTIME_DIR", old);
        else
            wxUnsetEnv("XDG_RUNTIME_DIR");
    }
    wxString path;

private:
    wxString old;
    bool hadOld = false;
};

mode_t ModeOf(const wxString &path) {
    struct stat st;
    return lstat(path.fn_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// A socket bound at `path`: listening but never accepting, or closed again
// at once (the file a crashed instance leaves).
int BindAt(const wxString &path, bool listening) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.fn_str());
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    if (listening) {
        EXPECT_EQ(listen(fd, 4), 0);
        return fd;
    }
    close(fd);
    return -1;
}

// Sends from a thread of its own while this (GUI) thread runs events.
mClient::Result SendWhileRunning(const wxString &socket, const mInstanceMessage &message) {
    auto result = std::async(std::launch::async, [&] { return mClient::Send(socket, message); });
    RunEventsFor(6000, [&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    return result.get();
}

// A connection to `path` that has sent `bytes` and then waits.
int ConnectTo(const wxString &path, const std::string &bytes = std::string()) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.fn_str());
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    if (!bytes.empty()) {
        EXPECT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }
    return fd;
}

// A receiver as the program's: takes every message once and keeps it.
struct Receiver {
    Receiver() {
        handler.Bind(wxEVT_INSTANCE_MESSAGE, [this](wxThreadEvent &event) {
            auto delivery = event.GetPayload<std::shared_ptr<mInstanceDelivery>>();
            if (taken.Accept(*delivery))
                received.push_back(delivery->message);
        });
    }
    wxEvtHandler handler;
    mTakenMessages taken;
    std::vector<mInstanceMessage> received;
};

// A server in a runtime directory of the test's own, with that receiver.
class mInstanceChannelReceiver : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.Create(socket)); }
    RuntimeDir runtime;
    const wxString socket = mInstanceSocketPath();
    Receiver receiver;
    mServer server{&receiver.handler};
};

mInstanceMessage MessageWith(const wxString &address) {
    mInstanceMessage message;
    message.addresses.Add(address);
    message.id = mInstanceMessage::NewId();
    return message;
}

} // namespace

TEST(mInstanceMessage, RoundTripsEveryValue) {
    const struct {
        const char *what;
        wxString value;
    } cases[] = {
        {"dollar", "a$b$"},
        {"hash", "#a#b"},
        {"percent and what looks escaped", "100% %24 %2"},
        {"the word NONE", "NONE"},
        {"empty", ""},
        {"non-ASCII", wxString::FromUTF8("Übersicht – 日本語")},
        {"metalink fragment", "http://h/f.metalink#!metalink3!http://h/f.bin"},
        {"line feed and tab", "a\nb\tc"},
    };
    for (const auto &c : cases) {
        mInstanceMessage message;
        message.destination = c.value;
        message.comments = c.value;
        message.reference = c.value;
        message.addresses.Add(c.value.empty() ? wxString("x") : c.value);
        message.addresses.Add("http://h/second");
        const mInstanceMessage back = mInstanceMessage::Decode(message.Encode());
        EXPECT_EQ(back.listFile, "NONE") << c.what;
        EXPECT_EQ(back.destination, c.value) << c.what;
        EXPECT_EQ(back.comments, c.value) << c.what;
        EXPECT_EQ(back.reference, c.value) << c.what;
        EXPECT_EQ(back.addresses, message.addresses) << c.what;
        EXPECT_FALSE(message.Encode().Contains("\n")) << c.what;
    }
}

TEST(mInstanceMessage, LayoutAndMalformedText) {
    mInstanceMessage message;
    message.destination = "/tmp";
    message.addresses.Add("A");
    message.addresses.Add("B");
    EXPECT_EQ(message.Encode(), "NONE$/tmp$NONE$NONE$A#B#$");
    EXPECT_EQ(mInstanceMessage().Encode(), "NONE$NONE$NONE$NONE$$");

    const mInstanceMessage shortText = mInstanceMessage::Decode("NONE$/d");
    EXPECT_EQ(shortText.destination, "/d");
    EXPECT_EQ(shortText.comments, "NONE");
    EXPECT_TRUE(shortText.addresses.empty());
    const wxString pieces[] = {"a", "b"};
    EXPECT_EQ(mInstanceMessage::Decode("$$$$##a##b$extra$").addresses, wxArrayString(2, pieces));
}

TEST(mInstanceMessage, AnIdTravelsAsTheSixthField) {
    mInstanceMessage message;
    message.addresses.Add("A");
    message.id = "1f-2e";
    EXPECT_EQ(message.Encode(), "NONE$NONE$NONE$NONE$A#$1f-2e$");
    EXPECT_EQ(mInstanceMessage::Decode(message.Encode()).id, "1f-2e");
    EXPECT_EQ(mInstanceMessage::Decode("NONE$NONE$NONE$NONE$A#$").id, "");
    EXPECT_NE(mInstanceMessage::NewId(), mInstanceMessage::NewId());
}

TEST(mInstanceMessage, DecodingLongRunsTakesTimeInProportion) {
    // 300,000 separators took minutes when each one cost a pass over what
    // came before; one pass takes a fraction of a second. The bound is wide.
    const size_t length = 300000;
    const struct {
        const char *what;
        wxString text;
        size_t addresses;
    } cases[] = {
        {"dollars", wxString('$', length), 0},
        {"hashes", "NONE$NONE$NONE$NONE$" + wxString('#', length) + "$", 0},
        {"percent signs", "NONE$" + wxString('%', length) + "$NONE$NONE$$", 0},
        {"short addresses", "NONE$NONE$NONE$NONE$" + wxString('a', 1) + [&] {
             wxString run;
             for (size_t i = 0; i < length / 2; ++i)
                 run += "#a";
             return run;
         }() + "$", length / 2 + 1},
    };
    for (const auto &c : cases) {
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(mInstanceMessage::Decode(c.text).addresses.size(), c.addresses) << c.what;
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 5000) << c.what;
    }
}

TEST(mApplication, ASecondStartSendsAbsoluteDestinationAndItsListAsAddresses) {
    const wxString list = TestHomeDir() + "/list.txt";
    WriteTextFile(list, "http://h/two\n\nhttp://h/three\n");
    wxCmdLineParser parser;
    mApplication::DescribeCommandLine(parser);
    const wxString cwd = wxGetCwd();
    wxSetWorkingDirectory(TestHomeDir());
    const char *argv[] = {"tarnvale", "--destination=out", "--list", "list.txt", "http://h/one", nullptr};
    parser.SetCmdLine(5, const_cast<char **>(argv));
    ASSERT_EQ(parser.Parse(false), 0);
    const mInstanceMessage message = mApplication::InstanceMessage(parser);
    wxSetWorkingDirectory(cwd);
    EXPECT_EQ(message.listFile, "NONE");
    EXPECT_EQ(message.destination, TestHomeDir() + "/out");
    EXPECT_EQ(message.comments, "NONE");
    const wxString addresses[] = {"http://h/one", "http://h/two", "http://h/three"};
    EXPECT_EQ(message.addresses, wxArrayString(3, addresses));
}

TEST(mInstanceChannel, PrivateDirectoryAndSocket) {
    RuntimeDir runtime;
    const wxString socket = mInstanceSocketPath();
    ASSERT_EQ(socket, runtime.path + "/tarnvale/socket");
    EXPECT_EQ(ModeOf(runtime.path + "/tarnvale"), 0700u);

    wxEvtHandler handler;
    mServer server(&handler);
    ASSERT_TRUE(server.Create(socket));
    EXPECT_EQ(ModeOf(socket), static_cast<mode_t>(0600));
    struct stat st;
    ASSERT_EQ(lstat(socket.fn_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
}

TEST(mInstanceChannel, RefusesADirectoryThatIsNotPrivate) {
    RuntimeDir runtime;
    const wxString directory = runtime.path + "/tarnvale";
    wxString error;

    ASSERT_EQ(mkdir((TestHomeDir() + "/elsewhere").fn_str(), 0700), 0);
    ASSERT_EQ(symlink((TestHomeDir() + "/elsewhere").fn_str(), directory.fn_str()), 0);
    EXPECT_EQ(mInstanceSocketPath(&error), "");
    EXPECT_TRUE(error.Contains("symbolic link")) << error;
    unlink(directory.fn_str());

    WriteTextFile(directory, "not a directory");
    EXPECT_EQ(mInstanceSocketPath(&error), "");
    EXPECT_TRUE(error.Contains("not a directory")) << error;
    unlink(directory.fn_str());

    // Ours but open to others: closed again.
    ASSERT_EQ(mkdir(directory.fn_str(), 0777), 0);
    chmod(directory.fn_str(), 0777);
    EXPECT_EQ(mInstanceSocketPath(&error), directory + "/socket");
    EXPECT_EQ(ModeOf(directory), 0700u);

    if (getuid() == 0) { // only root can give a directory away
        ASSERT_EQ(chown(directory.fn_str(), 65534, 65534), 0);
        EXPECT_EQ(mInstanceSocketPath(&error), "");
        EXPECT_TRUE(error.Contains("another user")) << error;
    }
}

TEST(mInstanceChannel, DeliversOnAcceptAndTellsARefusal) {
    RuntimeDir runtime;
    const wxString socket = mInstanceSocketPath();
    wxEvtHandler handler;
    bool refuse = false;
    std::vector<mInstanceMessage> received;
    handler.Bind(wxEVT_INSTANCE_MESSAGE, [&](wxThreadEvent &event) {
        auto delivery = event.GetPayload<std::shared_ptr<mInstanceDelivery>>();
        if (refuse) {
            delivery->Refuse();
            return;
        }
        delivery->Accept();
        received.push_back(delivery->message);
    });
    mServer server(&handler);
    ASSERT_TRUE(server.Create(socket));

    mInstanceMessage message;
    message.addresses.Add("http://h/a#b");
    EXPECT_EQ(SendWhileRunning(socket, message), mClient::DELIVERED);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].addresses, message.addresses);

    refuse = true;
    EXPECT_EQ(SendWhileRunning(socket, message), mClient::REFUSED);
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(mInstanceChannelReceiver, AMessageSentAgainIsTakenOnce) {
    // A sender that did not hear the answer sends the same message again:
    // it is told "delivered", and the addresses come once.
    const mInstanceMessage message = MessageWith("http://h/once");
    EXPECT_EQ(SendWhileRunning(socket, message), mClient::DELIVERED);
    EXPECT_EQ(SendWhileRunning(socket, message), mClient::DELIVERED);
    EXPECT_EQ(receiver.received.size(), 1u);
    // Another start's message with the same address is another message.
    EXPECT_EQ(SendWhileRunning(socket, MessageWith("http://h/once")), mClient::DELIVERED);
    EXPECT_EQ(receiver.received.size(), 2u);
}

TEST_F(mInstanceChannelReceiver, TenIdleConnectionsHoldUpNoSender) {
    std::vector<int> idle;
    for (int i = 0; i < 10; ++i)
        idle.push_back(ConnectTo(socket, i % 2 ? "NONE$" : "")); // silent, or half a message
    EXPECT_EQ(SendWhileRunning(socket, MessageWith("http://h/real")), mClient::DELIVERED);
    EXPECT_EQ(receiver.received.size(), 1u);
    for (int fd : idle)
        close(fd);
}

TEST_F(mInstanceChannelReceiver, APausedInstanceTakesEachMessageOnce) {
    // Three starts while the instance's GUI thread handles nothing for
    // longer than a sender waits; each tries again as a second start does.
    // Once it runs again, each address has come once and every start has
    // heard "delivered".
    std::vector<std::future<mClient::Result>> starts;
    for (int i = 0; i < 3; ++i)
        starts.push_back(std::async(std::launch::async, [path = socket, i] {
            const mInstanceMessage message = MessageWith(wxString::Format("http://h/%d", i));
            mClient::Result result = mClient::FAILED;
            for (int attempt = 0; attempt < 5 && result != mClient::DELIVERED; ++attempt) {
                result = mClient::Send(path, message);
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
            }
            return result;
        }));
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    RunEventsFor(20000, [&] {
        return std::all_of(starts.begin(), starts.end(), [](std::future<mClient::Result> &start) {
            return start.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        });
    });
    for (auto &start : starts)
        EXPECT_EQ(start.get(), mClient::DELIVERED);
    std::vector<wxString> addresses;
    for (const mInstanceMessage &message : receiver.received)
        addresses.push_back(message.addresses[0]);
    std::sort(addresses.begin(), addresses.end());
    EXPECT_EQ(addresses, (std::vector<wxString>{"http://h/0", "http://h/1", "http://h/2"}));
}

TEST(mInstanceChannel, StoppingRefusesWhatWaitsAndEndsWithinItsBound) {
    // An idle connection, a long one coming in, and a message the GUI
    // thread has not answered: the server's end waits for none of them
    // beyond its bound, and nothing it took after is handled.
    RuntimeDir runtime;
    const wxString socket = mInstanceSocketPath();
    wxEvtHandler handler;
    std::vector<std::shared_ptr<mInstanceDelivery>> unanswered;
    handler.Bind(wxEVT_INSTANCE_MESSAGE, [&](wxThreadEvent &event) {
        unanswered.push_back(event.GetPayload<std::shared_ptr<mInstanceDelivery>>());
    });
    auto server = std::make_unique<mServer>(&handler);
    ASSERT_TRUE(server->Create(socket));
    const int idle = ConnectTo(socket);
    const int longOne = ConnectTo(socket, std::string(100000, '$'));
    auto sender = std::async(std::launch::async, [&] { return mClient::Send(socket, MessageWith("http://h/x")); });
    RunEventsFor(1000, [&] { return !unanswered.empty(); });
    ASSERT_EQ(unanswered.size(), 1u);

    const auto started = std::chrono::steady_clock::now();
    server.reset();
    const auto took = std::chrono::steady_clock::now() - started;
    // A connection's own bound is 2 s.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), mServer::STOP_WAIT_MS + 500);
    EXPECT_EQ(sender.get(), mClient::REFUSED);
    EXPECT_FALSE(unanswered[0]->Accept());
    close(idle);
    close(longOne);
}

TEST(mInstanceChannel, RefusesAPeerOfAnotherUser) {
    // The socket opened to everyone in a directory everyone may enter, so
    // that only the check of the peer's user keeps another user out.
    if (getuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    char directory[] = "/tmp/tarnvale-peer-XXXXXX";
    ASSERT_TRUE(mkdtemp(directory));
    chmod(directory, 0711);
    const wxString socket = wxString(directory) + "/socket";
    Receiver receiver;
    mServer server(&receiver.handler);
    ASSERT_TRUE(server.Create(socket));
    ASSERT_EQ(chmod(socket.fn_str(), 0666), 0);

    const struct {
        const char *who;
        uid_t uid;
        bool delivered;
    } cases[] = {{"this user", getuid(), true}, {"nobody", 65534, false}};
    for (const auto &c : cases) {
        // Everything the child uses is made before the fork: it only makes
        // system calls, and exits 0 on "OK", 1 on any other answer, 2 when
        // it cannot connect.
        const std::string bytes = (MessageWith(c.who).Encode() + "\n").utf8_string();
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, socket.fn_str());
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (setgid(c.uid) != 0 || setuid(c.uid) != 0)
                _exit(3);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
                _exit(2);
            if (send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size()))
                _exit(1);
            pollfd watched{fd, POLLIN, 0};
            char answer[8] = {};
            if (poll(&watched, 1, 3000) != 1 || recv(fd, answer, sizeof answer, 0) != 3)
                _exit(1);
            _exit(std::memcmp(answer, "OK\n", 3) == 0 ? 0 : 1);
        }
        int status = -1;
        RunEventsFor(5000, [&] { return waitpid(child, &status, WNOHANG) == child; });
        ASSERT_TRUE(WIFEXITED(status)) << c.who;
        EXPECT_EQ(WEXITSTATUS(status), c.delivered ? 0 : 1) << c.who;
        EXPECT_EQ(receiver.received.size(), 1u) << c.who; // this user's message only
    }
    unlink(socket.fn_str());
    rmdir(directory);
}

TEST(mInstanceChannel, AnUnansweredMessageIsRefusedInTime) {
    // A GUI thread that never gets to the message: the sender hears a
    // refusal within the bound, and a late acceptance counts for nothing.
    RuntimeDir runtime;
    const wxString socket = mInstanceSocketPath();
    wxEvtHandler handler;
    std::shared_ptr<mInstanceDelivery> late;
    handler.Bind(wxEVT_INSTANCE_MESSAGE,
                 [&](wxThreadEvent &event) { late = event.GetPayload<std::shared_ptr<mInstanceDelivery>>(); });
    mServer server(&handler);
    ASSERT_TRUE(server.Create(socket));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(mClient::Send(socket, mInstanceMessage()), mClient::REFUSED);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(INSTANCE_TIMEOUT_MS));
    RunEventsFor(100);
    ASSERT_TRUE(late);
    EXPECT_FALSE(late->Accept());
}

TEST(mInstanceChannel, SilentListenerStaleSocketAndNoSocket) {
    RuntimeDir runtime;
    const wxString socket = mInstanceSocketPath();
    EXPECT_EQ(mClient::Send(socket, mInstanceMessage()), mClient::NO_INSTANCE);

    // Listening, never accepting: the sender gives up within its bound.
    const int silent = BindAt(socket, true);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(mClient::Send(socket, mInstanceMessage(), 1000), mClient::FAILED);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_GE(took, std::chrono::milliseconds(900));
    EXPECT_LT(took, std::chrono::milliseconds(2500));
    close(silent);

    // The file that listener left: nobody there, and a new server takes it.
    EXPECT_EQ(mClient::Send(socket, mInstanceMessage()), mClient::NO_INSTANCE);
    wxEvtHandler handler;
    mServer server(&handler);
    EXPECT_TRUE(server.Create(socket));
}

TEST(mInstanceChannel, ServerRemovesOnlyItsOwnSocket) {
    RuntimeDir runtime;
    const wxString socket = mInstanceSocketPath();
    wxEvtHandler handler;
    {
        mServer server(&handler);
        ASSERT_TRUE(server.Create(socket));
    }
    EXPECT_FALSE(wxFileExists(socket));
    {
        mServer server(&handler);
        ASSERT_TRUE(server.Create(socket));
        // A later instance's socket in its place stays when this one ends.
        unlink(socket.fn_str());
        BindAt(socket, false);
    }
    struct stat st;
    EXPECT_EQ(lstat(socket.fn_str(), &st), 0);
}

// What the channel asks of the window: a close is one from its question on,
// a close called off is none; a modal dialog that really shows holds
// hand-overs back.
TEST(mMainFrame, KnowsWhenItClosesAndWhenAModalDialogIsOpen) {
    AppWindow app;
    app.frame->mainTimer->Start(60000);
    app.frame->options.closeDialog = true;
    app.frame->Show();
    DialogScript script;
    bool closingDuringQuestion = false;
    bool takesDuringQuestion = true;
    script.Then([&](wxDialog *) {
        closingDuringQuestion = app.frame->IsClosing();
        takesDuringQuestion = app.frame->TakesHandOvers();
        return wxID_NO;
    });
    app.frame->Close(false);
    ASSERT_EQ(script.Pending(), 0u);
    EXPECT_TRUE(closingDuringQuestion) << "what came during the question would be lost on Yes";
    EXPECT_FALSE(takesDuringQuestion);
    EXPECT_TRUE(app.frame->IsShown());
    EXPECT_FALSE(app.frame->IsClosing());
    EXPECT_TRUE(app.frame->TakesHandOvers());
    EXPECT_FALSE(app.frame->IsModalOpen()); // the answered box has gone

    wxDialog dialog(app.frame, wxID_ANY, "modal");
    bool modal = false;
    bool closing = true;
    RunModal(dialog, [&] {
        modal = app.frame->IsModalOpen();
        closing = app.frame->IsClosing();
    });
    EXPECT_TRUE(modal);
    EXPECT_FALSE(closing);
    EXPECT_FALSE(app.frame->IsModalOpen());

    // A close waiting for a dialog takes none either; called off, it does.
    wxDialog another(app.frame, wxID_ANY, "modal");
    bool takesWhileDeferred = true;
    RunModal(another, [&] {
        app.frame->Close(false);
        takesWhileDeferred = app.frame->TakesHandOvers();
        script.Reply(wxID_NO); // the question, once the dialog has gone
    });
    RunEventsFor(3000, [&] { return script.Pending() == 0; });
    EXPECT_FALSE(takesWhileDeferred);
    EXPECT_EQ(script.Pending(), 0u);
    EXPECT_TRUE(app.frame->TakesHandOvers());

    // An import has put its file in place, and the program ends after its
    // box: what came now would be taken only to be dropped.
    mStagedFile staged;
    ASSERT_TRUE(staged.Write(mConfiguration::LocalFilePath(), "[config]\n"));
    ASSERT_TRUE(mConfiguration::ReplaceLocalFile(staged));
    EXPECT_FALSE(app.frame->IsClosing());
    EXPECT_FALSE(app.frame->TakesHandOvers());
}

// A signal's close comes queued: from the signal on, no hand-over is taken.
TEST(mMainFrame, TakesNoHandOverOnceASignalAskedForTheClose) {
    AppWindow app;
    wxWeakRef<mMainFrame> frame(app.frame);
    EXPECT_TRUE(app.frame->TakesHandOvers());
    app.frame->CloseOnSignal();
    EXPECT_FALSE(app.frame->TakesHandOvers());
    RunEventsFor(5000, [&] { return !frame; });
    EXPECT_FALSE(frame);
    if (!frame)
        app.frame = nullptr;
}
