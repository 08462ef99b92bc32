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

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>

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
    script.Then([&](wxDialog *) {
        closingDuringQuestion = app.frame->IsClosing();
        return wxID_NO;
    });
    app.frame->Close(false);
    ASSERT_EQ(script.Pending(), 0u);
    EXPECT_TRUE(closingDuringQuestion) << "what came during the question would be lost on Yes";
    EXPECT_TRUE(app.frame->IsShown());
    EXPECT_FALSE(app.frame->IsClosing());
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
}
