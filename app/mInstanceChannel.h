#ifndef TARNVALE_APP_MINSTANCECHANNEL_H
#define TARNVALE_APP_MINSTANCECHANNEL_H

#include <wx/arrstr.h>
#include <wx/event.h>
#include <wx/string.h>

#include <atomic>
#include <condition_variable>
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

    // Five fields, each followed by "$"; the addresses inside the fifth
    // each followed by "#". Inside a value "%", "$", "#" and control
    // characters are written as "%" and two hexadecimal digits.
    wxString Encode() const;
    // Missing fields are "NONE" (options) or empty (addresses); further
    // fields are ignored; empty addresses are dropped.
    static mInstanceMessage Decode(const wxString &text);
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
        REFUSED,     // an instance answered but would not take it (closing)
        NO_INSTANCE, // nobody listens (no socket, or a stale one)
        FAILED       // a listener that did not answer in time, or broke off
    };
    // Connects, sends one message and waits for the answer, all within
    // `timeoutMs`. Blocks the calling thread at most that long.
    static Result Send(const wxString &socketPath, const mInstanceMessage &message,
                       int timeoutMs = INSTANCE_TIMEOUT_MS);
};

// Posted to the receiver's handler for each message that arrives (GUI
// thread). The handler must answer it with Accept or Refuse at once;
// without an answer within the time-out the sender is told it was refused.
class mInstanceDelivery {
public:
    explicit mInstanceDelivery(const mInstanceMessage &message) : message(message) {}
    const mInstanceMessage message;

    void Accept() { Answer(true); }
    void Refuse() { Answer(false); }
    // The listener's side: true when accepted within the time-out. A late
    // answer afterwards has no effect, and Answered then reports false.
    bool AwaitAnswer(int timeoutMs);
    // False when the sender has been told that it was refused (too late).
    bool Answered() const;

private:
    void Answer(bool accepted);
    enum State { WAITING, ACCEPTED, REFUSED, ABANDONED };
    mutable std::mutex lock; // taken alone, briefly
    std::condition_variable changed;
    State state = WAITING;
};

wxDECLARE_EVENT(wxEVT_INSTANCE_MESSAGE, wxThreadEvent); // payload: std::shared_ptr<mInstanceDelivery>

// The running instance's side: listens on the socket on a thread of its own,
// reads one message per connection (bounded in time and size, from the same
// user only), posts it to `handler` and answers the sender.
class mServer {
public:
    explicit mServer(wxEvtHandler *handler);
    ~mServer(); // stops the listener and removes the socket file

    // Binds the socket (mode 0600), replacing a file left at the path; the
    // caller must know no instance listens there. False when it cannot.
    bool Create(const wxString &socketPath);
    const wxString &Path() const { return path; }

private:
    void Listen();
    void Serve(int connection);

    wxEvtHandler *handler;
    wxString path;
    unsigned long long socketInode = 0; // removed at the end only while it is still ours
    int listener = -1;
    int wakeRead = -1;
    int wakeWrite = -1;
    std::thread thread;
};

#endif
