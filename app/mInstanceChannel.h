#ifndef TARNVALE_APP_MINSTANCECHANNEL_H
#define TARNVALE_APP_MINSTANCECHANNEL_H

#include <wx/arrstr.h>
#include <wx/event.h>
#include <wx/string.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

// The channel by which a second start of the program hands its command line
// to the instance that already runs for the same user: a Unix-domain socket
// in a directory only that user can enter. Nothing listens on TCP.

// What a second start sends: its options (the text "NONE" for one not
// given) and its addresses. It never names a file for the receiver to open:
// the sender reads its own list file and makes its destination absolute.
struct mInstanceMessage {
    wxString listFile = "NONE";
    wxString destination = "NONE";
    wxString comments = "NONE";
    wxString reference = "NONE";
    wxArrayString addresses;
    // Names this start's message: a sender that tries again sends the same
    // id, so the receiver takes it once. Empty: no id (taken every time).
    wxString id;

    // Five fields, each followed by "$"; the addresses inside the fifth
    // each followed by "#"; then the id, when there is one, as a sixth.
    // Inside a value "%", "$", "#" and control characters are written as
    // "%" and two hexadecimal digits.
    wxString Encode() const;
    // Missing fields are "NONE" (options) or empty (addresses); further
    // fields are ignored; empty addresses are dropped. One pass over the
    // text: its time grows with its length, whatever it holds.
    static mInstanceMessage Decode(const wxString &text);
    // A new id, unique on this machine for all practical purposes.
    static wxString NewId();
};

// How long either side waits for the other.
enum { INSTANCE_TIMEOUT_MS = 3000 };

// The directory of the socket: $XDG_RUNTIME_DIR/tarnvale when that is set,
// else "tarnvale-<uid>" in the system's temporary directory. Created mode
// 0700; refused ("" and a reason in `error`) when it is a symbolic link, not
// a directory, or not the user's own.
wxString mInstanceDirectory(wxString *error = nullptr);
// The socket's path in that directory; "" when the directory is refused.
wxString mInstanceSocketPath(wxString *error = nullptr);

// The sender's side.
class mClient {
public:
    enum Result {
        DELIVERED,   // the running instance took the message
        REFUSED,     // an instance answered but would not take it (closing, or too busy to answer in time)
        NO_INSTANCE, // nobody listens (no socket, or a stale one)
        FAILED       // a listener that did not answer in time, or broke off
    };
    // Connects, sends one message and waits for the answer, all within
    // `timeoutMs`. Blocks the calling thread at most that long.
    static Result Send(const wxString &socketPath, const mInstanceMessage &message,
                       int timeoutMs = INSTANCE_TIMEOUT_MS);
};

// Posted to the receiver's handler for each message that arrives (GUI
// thread). The handler must answer it with Accept or Refuse at once, and
// accept only what it will handle; without an answer within the time-out
// (or when the server stops first) the sender is told it was refused.
class mInstanceDelivery {
public:
    explicit mInstanceDelivery(const mInstanceMessage &message) : message(message) {}
    const mInstanceMessage message;

    // True when the sender will hear the acceptance; false when it has
    // been told already that the message was refused (too late, or the
    // server stopped): then the message must not be handled.
    bool Accept() { return Answer(true); }
    void Refuse() { Answer(false); }
    // The listener's side: true when accepted within the time-out. A late
    // answer afterwards has no effect.
    bool AwaitAnswer(int timeoutMs);

private:
    bool Answer(bool accepted);
    enum State { WAITING, ACCEPTED, REFUSED, ABANDONED };
    mutable std::mutex lock; // innermost: taken alone, or under the server's
    std::condition_variable changed;
    State state = WAITING;
};

wxDECLARE_EVENT(wxEVT_INSTANCE_MESSAGE, wxThreadEvent); // payload: std::shared_ptr<mInstanceDelivery>

// The receiver's memory of the messages it has taken (GUI thread), so that
// a sender that tries again after an answer it did not hear is told
// "delivered" and its addresses still come once.
class mTakenMessages {
public:
    // Accepts the delivery; true when it is a message not taken before,
    // which the caller must now handle.
    bool Accept(mInstanceDelivery &delivery);

private:
    std::deque<wxString> ids; // the latest ones, oldest first
};

// The running instance's side: listens on the socket on a thread of its own
// and serves each connection on a thread of its own (from the same user
// only; bounded in size, and in time from its arrival), posts its message to
// `handler` and answers the sender.
class mServer {
public:
    explicit mServer(wxEvtHandler *handler);
    // Stops the listener and removes the socket file. Messages not answered
    // yet are refused; it waits for the connections at most
    // STOP_WAIT_MS, and posts nothing once it has returned.
    ~mServer();

    // Binds the socket (mode 0600), replacing a file left at the path; the
    // caller must know no instance listens there. False when it cannot.
    bool Create(const wxString &socketPath);
    const wxString &Path() const { return path; }

    enum { MAX_CONNECTIONS = 32, STOP_WAIT_MS = 500 };

    struct Shared; // what the connections' threads share with the server

private:
    void Listen();

    wxEvtHandler *handler;
    std::shared_ptr<Shared> shared; // from Create on
    wxString path;
    unsigned long long socketInode = 0; // removed at the end only while it is still ours
    int listener = -1;
    int wakeWrite = -1;
    std::thread thread;
};

#endif
