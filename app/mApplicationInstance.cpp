// One instance per user and configuration file: the second start's hand-over
// and the running instance's reception of it.
#include "app/mApplication.h"

#include "app/mInstanceChannel.h"
#include "app/mMainFrame.h"
#include "model/mConfiguration.h"
#include "views/mTaskBarIcon.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/snglinst.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <cstdio>

namespace {

// How long a start waits for an instance that holds the configuration file
// but does not take the hand-over yet (starting up, or closing: then this
// start becomes the instance once the other has gone).
const int LOCK_WAIT_MS = 10000;
const int RETRY_MS = 250;

// "NONE" is what the command line says for an option not given.
wxString OptionValue(const wxCmdLineParser &parser, const char *name) {
    wxString value;
    return parser.Found(name, &value) ? value : wxString("NONE");
}

void Report(const wxString &text) {
    std::fprintf(stderr, "tarnvale: %s\n", static_cast<const char *>(text.utf8_str()));
}

// Tries the configuration file's instance lock; null when another holds it.
std::unique_ptr<wxSingleInstanceChecker> LockConfiguration() {
    wxLogNull quiet;
    const wxFileName config(mConfiguration::LocalFilePath());
    auto lock = std::make_unique<wxSingleInstanceChecker>();
    if (!lock->Create(config.GetFullName() + ".lock", config.GetPath()) || lock->IsAnotherRunning())
        return nullptr;
    return lock;
}

} // namespace

mInstanceMessage mApplication::InstanceMessage(const wxCmdLineParser &parser) {
    mInstanceMessage message;
    // The receiver opens no file for a sender: the list travels as addresses.
    message.addresses = GatherAddresses(parser);
    message.destination = OptionValue(parser, "destination");
    if (message.destination != "NONE" && !wxIsAbsolutePath(message.destination))
        message.destination = wxGetCwd() + "/" + message.destination;
    message.comments = OptionValue(parser, "comments");
    message.reference = OptionValue(parser, "reference");
    message.id = mInstanceMessage::NewId();
    return message;
}

const mInstanceMessage &mApplication::HandOverMessage() {
    if (!handOverMessage)
        handOverMessage = std::make_unique<mInstanceMessage>(InstanceMessage(*cmdParser));
    return *handOverMessage;
}

bool mApplication::NewInstance() {
    const wxString socket = mInstanceSocketPath();
    handedOver = !socket.empty() && mClient::Send(socket, HandOverMessage()) == mClient::DELIVERED;
    return handedOver;
}

bool mApplication::TakeInstance() {
    wxString refused;
    const wxString socket = mInstanceSocketPath(&refused);
    if (!refused.empty())
        Report("no single-instance channel: " + refused);
    // An instance that holds the lock but did not answer may be starting
    // (not listening yet) or closing (refusing): try both for a while.
    // Every attempt sends the same message: one that arrived although its
    // answer was lost is taken once.
    wxStopWatch waited;
    mClient::Result last = mClient::NO_INSTANCE;
    for (;;) {
        instanceLock = LockConfiguration();
        if (instanceLock)
            break;
        if (!socket.empty())
            last = mClient::Send(socket, HandOverMessage());
        if (last == mClient::DELIVERED) {
            handedOver = true;
            return false;
        }
        if (waited.Time() > LOCK_WAIT_MS) {
            const wxString text =
                _("Tarnvale is already running with this configuration file, but it does not answer.\n"
                  "Wait until it has closed, or close it, and start Tarnvale again.");
            Report(last == mClient::REFUSED ? "the running instance refused the addresses (closing, or too busy to answer)"
                                            : "the running instance did not answer");
            Report(text);
            wxMessageBox(text, _("Error..."), wxOK | wxICON_ERROR);
            return false;
        }
        wxMilliSleep(RETRY_MS);
    }

    // Holding the lock, this start is the instance: a socket file that is
    // still there was left by one that crashed.
    if (socket.empty())
        return true;
    Bind(wxEVT_INSTANCE_MESSAGE, &mApplication::OnInstanceMessage, this);
    pendingInstanceTimer = std::make_unique<wxTimer>(this);
    Bind(wxEVT_TIMER, &mApplication::OnPendingInstanceMessages, this, pendingInstanceTimer->GetId());
    ipcServer = std::make_unique<mServer>(this);
    if (!ipcServer->Create(socket)) {
        Report("no single-instance channel: cannot listen on " + socket);
        ipcServer.reset();
    }
    return true;
}

void mApplication::OnInstanceMessage(wxThreadEvent &event) {
    auto delivery = event.GetPayload<std::shared_ptr<mInstanceDelivery>>();
    // A closing window would lose what it took: the sender is told so.
    if (mainFrame && !mainFrame->TakesHandOvers()) {
        delivery->Refuse();
        return;
    }
    // Too late (the sender was told it was refused), or taken before from
    // a sender that did not hear the answer.
    if (!takenMessages.Accept(*delivery))
        return;
    pendingInstanceMessages.push_back(delivery->message);
    ServePendingInstanceMessages();
}

void mApplication::OnPendingInstanceMessages(wxTimerEvent &) { ServePendingInstanceMessages(); }

void mApplication::ServePendingInstanceMessages() {
    // Never a new-download dialog inside another modal loop: wait for it.
    while (!pendingInstanceMessages.empty()) {
        if (!mainFrame || loadingBehind || mainFrame->IsModalOpen()) {
            pendingInstanceTimer->StartOnce(RETRY_MS);
            return;
        }
        if (mainFrame->IsClosing()) {
            pendingInstanceMessages.clear();
            return;
        }
        const mInstanceMessage message = pendingInstanceMessages.front();
        pendingInstanceMessages.pop_front();
        HandleInstanceMessage(message);
    }
}

void mApplication::HandleInstanceMessage(const mInstanceMessage &message) {
    if (message.addresses.empty()) {
        if (!mainFrame->IsShown() && mainFrame->taskBarIcon) {
            wxCommandEvent toggle;
            mainFrame->taskBarIcon->OnHide(toggle);
        }
        return;
    }
    const bool destinationGiven = message.destination != "NONE";
    const mStartPresets presets =
        StartPresets(mainFrame->options, destinationGiven ? &message.destination : nullptr,
                     message.comments == "NONE" ? wxString() : message.comments,
                     message.reference == "NONE" ? wxString() : message.reference);
    mainFrame->NewDownload(message.addresses, presets.destination, -1, presets.parts, "", "", presets.reference,
                           presets.comments, presets.command, presets.startOption, presets.onTop, true, true);
}
