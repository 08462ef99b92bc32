#include "app/mInstanceChannel.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <system_error>
#include <vector>

wxDEFINE_EVENT(wxEVT_INSTANCE_MESSAGE, wxThreadEvent);

// ---------------------------------------------------------------- message

namespace {

const size_t MAX_MESSAGE_BYTES = 1 << 20; // far above any command line

wxString Escape(const wxString &value) {
    wxString out;
    out.reserve(value.length());
    for (wxUniChar c : value) {
        const wxUint32 code = c.GetValue();
        if (c == '%' || c == '$' || c == '#' || code < 0x20 || code == 0x7f)
            out += wxString::Format("%%%02X", static_cast<unsigned>(code));
        else
            out += c;
    }
    return out;
}

int HexDigit(wxUniChar c) {
    if (c >= '0' && c <= '9')
        return static_cast<int>(c.GetValue() - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<int>(c.GetValue() - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return static_cast<int>(c.GetValue() - 'a' + 10);
    return -1;
}

// A "%" not followed by two hexadecimal digits stands for itself.
wxString Unescape(const wxString &value) {
    wxString out;
    out.reserve(value.length());
    for (size_t i = 0; i < value.length(); ++i) {
        if (value[i] == '%' && i + 2 < value.length()) {
            const int high = HexDigit(value[i + 1]);
            const int low = HexDigit(value[i + 2]);
            if (high >= 0 && low >= 0) {
                out += wxUniChar(static_cast<wxUint32>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out += value[i];
    }
    return out;
}

} // namespace

wxString mInstanceMessage::Encode() const {
    wxString text;
    for (const wxString *field : {&listFile, &destination, &comments, &reference})
        text += Escape(*field) + "$";
    for (const wxString &address : addresses)
        text += Escape(address) + "#";
    text += "$";
    if (!id.empty())
        text += Escape(id) + "$";
    return text;
}

mInstanceMessage mInstanceMessage::Decode(const wxString &text) {
    mInstanceMessage message;
    wxString *const fields[] = {&message.listFile, &message.destination, &message.comments,
                                &message.reference, nullptr /* the addresses */, &message.id};
    const size_t fieldCount = sizeof fields / sizeof fields[0];
    // Gathered first: the toolkit's array grows by small steps when many
    // are added one by one.
    std::vector<wxString> addresses;
    size_t field = 0;
    wxString piece;
    auto endAddress = [&] {
        if (!piece.empty())
            addresses.push_back(Unescape(piece));
        piece.clear();
    };
    auto endField = [&] {
        if (fields[field])
            *fields[field] = Unescape(piece);
        else
            endAddress();
        piece.clear();
        ++field;
    };
    for (auto it = text.begin(); it != text.end() && field < fieldCount; ++it) {
        if (*it == '$')
            endField();
        else if (*it == '#' && !fields[field])
            endAddress();
        else
            piece += *it;
    }
    if (!text.empty() && field < fieldCount)
        endField(); // the last field needs no "$"
    message.addresses.Alloc(addresses.size());
    for (const wxString &address : addresses)
        message.addresses.Add(address);
    return message;
}

wxString mInstanceMessage::NewId() {
    std::random_device random;
    const unsigned long long high = random();
    const unsigned long long low = random();
    return wxString::Format("%lx-%llx", static_cast<unsigned long>(getpid()), high << 32 | low);
}

// -------------------------------------------------------------- directory

wxString mInstanceDirectory(wxString *error) {
    wxString reason;
    wxString runtime;
    wxString directory;
    if (wxGetEnv("XDG_RUNTIME_DIR", &runtime) && !runtime.empty())
        directory = runtime + "/tarnvale";
    else
        directory = wxFileName::GetTempDir() + wxString::Format("/tarnvale-%lu", static_cast<unsigned long>(getuid()));
    const wxCharBuffer name = directory.fn_str();
    if (mkdir(name, 0700) != 0 && errno != EEXIST)
        reason = wxString::Format("cannot create %s: %s", directory, strerror(errno));
    struct stat st;
    if (reason.empty() && lstat(name, &st) != 0)
        reason = wxString::Format("cannot read %s: %s", directory, strerror(errno));
    else if (reason.empty() && S_ISLNK(st.st_mode))
        reason = directory + " is a symbolic link";
    else if (reason.empty() && !S_ISDIR(st.st_mode))
        reason = directory + " is not a directory";
    else if (reason.empty() && st.st_uid != getuid())
        reason = directory + " belongs to another user";
    // Ours but open to others (made by hand, say): close it.
    else if (reason.empty() && (st.st_mode & 077) != 0 && chmod(name, 0700) != 0)
        reason = wxString::Format("cannot protect %s: %s", directory, strerror(errno));
    if (error)
        *error = reason;
    return reason.empty() ? directory : wxString();
}

wxString mInstanceSocketPath(wxString *error) {
    const wxString directory = mInstanceDirectory(error);
    return directory.empty() ? wxString() : directory + "/socket";
}

// --------------------------------------------------------------- transport

namespace {

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// False on the deadline, an error, or once `wake` (when given) is readable:
// the server stops.
bool WaitFor(int fd, short events, Clock::time_point deadline, int wake = -1) {
    for (;;) {
        pollfd watched[2] = {{fd, events, 0}, {wake, POLLIN, 0}};
        const int n = poll(watched, wake >= 0 ? 2 : 1, MillisecondsLeft(deadline));
        if (n > 0)
            return wake < 0 || watched[1].revents == 0;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

bool WriteAll(int fd, const std::string &bytes, Clock::time_point deadline) {
    size_t done = 0;
    while (done < bytes.size()) {
        if (!WaitFor(fd, POLLOUT, deadline))
            return false;
        const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Reads up to the first line feed (not kept); false on a time-out, an end
// of stream before it, more than `limit` bytes, or a wake-up on `wake`.
bool ReadLine(int fd, std::string *line, size_t limit, Clock::time_point deadline, int wake = -1) {
    line->clear();
    char buffer[4096];
    for (;;) {
        if (!WaitFor(fd, POLLIN, deadline, wake))
            return false;
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return false;
        const size_t searched = line->size(); // what came before holds no line feed
        line->append(buffer, static_cast<size_t>(n));
        const size_t end = line->find('\n', searched);
        if (end != std::string::npos) {
            line->resize(end);
            return true;
        }
        if (line->size() > limit)
            return false;
    }
}

// True when the peer has closed its end: a sender that gave up waiting.
bool PeerHasGone(int fd) {
    pollfd watched{fd, POLLRDHUP, 0};
    return poll(&watched, 1, 0) > 0 && (watched.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

bool FillAddress(const wxString &path, sockaddr_un *address) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    const wxCharBuffer name = path.fn_str();
    if (!name.data() || std::strlen(name) >= sizeof address->sun_path)
        return false;
    std::strcpy(address->sun_path, name);
    return true;
}

const char ACCEPTED[] = "OK";
const char REFUSED_ANSWER[] = "REFUSED";

} // namespace

mClient::Result mClient::Send(const wxString &socketPath, const mInstanceMessage &message, int timeoutMs) {
    sockaddr_un address;
    if (socketPath.empty() || !FillAddress(socketPath, &address))
        return NO_INSTANCE;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return NO_INSTANCE;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    Result result = FAILED;
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        // No file, or one that nobody listens on any more (left by a crash).
        // A full backlog (EAGAIN) is a listener that does not keep up.
        result = errno == EAGAIN ? FAILED : NO_INSTANCE;
    } else {
        const std::string text = (message.Encode() + "\n").utf8_string();
        std::string answer;
        if (WriteAll(fd, text, deadline) &&
            ReadLine(fd, &answer, 64, deadline))
            result = answer == ACCEPTED ? DELIVERED : answer == REFUSED_ANSWER ? REFUSED : FAILED;
    }
    close(fd);
    return result;
}

// ---------------------------------------------------------------- delivery

bool mInstanceDelivery::Answer(bool accepted) {
    std::lock_guard<std::mutex> hold(lock);
    if (state == WAITING) {
        state = accepted ? ACCEPTED : REFUSED;
        changed.notify_all();
    }
    return state == ACCEPTED;
}

bool mInstanceDelivery::AwaitAnswer(int timeoutMs) {
    std::unique_lock<std::mutex> hold(lock);
    changed.wait_for(hold, std::chrono::milliseconds(timeoutMs), [this] { return state != WAITING; });
    if (state == WAITING)
        state = ABANDONED;
    return state == ACCEPTED;
}

bool mTakenMessages::Accept(mInstanceDelivery &delivery) {
    const wxString &id = delivery.message.id;
    const bool takenBefore = !id.empty() && std::find(ids.begin(), ids.end(), id) != ids.end();
    if (!delivery.Accept() || takenBefore)
        return false;
    if (!id.empty()) {
        ids.push_back(id);
        if (ids.size() > 256) // a sender tries again within seconds
            ids.pop_front();
    }
    return true;
}

// ------------------------------------------------------------------ server

struct mServer::Shared {
    Shared(wxEvtHandler *handler, int wakeRead) : handler(handler), wakeRead(wakeRead) {}
    ~Shared() { close(wakeRead); }

    // Counts a connection in; false when too many are served already.
    bool Enter() {
        std::lock_guard<std::mutex> hold(lock);
        if (serving >= MAX_CONNECTIONS)
            return false;
        ++serving;
        return true;
    }
    void Leave() {
        std::lock_guard<std::mutex> hold(lock);
        --serving;
        ended.notify_all();
    }
    // Hands a delivery to the GUI thread; false once the server stops.
    bool Post(const std::shared_ptr<mInstanceDelivery> &delivery) {
        std::lock_guard<std::mutex> hold(lock);
        if (stopping)
            return false;
        waiting.push_back(delivery);
        auto *event = new wxThreadEvent(wxEVT_INSTANCE_MESSAGE);
        event->SetPayload(delivery);
        wxQueueEvent(handler, event);
        return true;
    }
    void Forget(const std::shared_ptr<mInstanceDelivery> &delivery) {
        std::lock_guard<std::mutex> hold(lock);
        waiting.erase(std::remove(waiting.begin(), waiting.end(), delivery), waiting.end());
    }
    // Refuses every message not answered yet and posts nothing more, then
    // waits up to `milliseconds` for the connections to end.
    void Stop(int milliseconds) {
        std::unique_lock<std::mutex> hold(lock);
        stopping = true;
        for (const auto &delivery : waiting)
            delivery->Refuse();
        ended.wait_for(hold, std::chrono::milliseconds(milliseconds), [this] { return serving == 0; });
    }

    wxEvtHandler *const handler;
    const int wakeRead; // readable once the server stops

private:
    // Taken alone, or before a delivery's own lock and the handler's event
    // queue; never held while waiting for the network.
    std::mutex lock;
    std::condition_variable ended;
    bool stopping = false;
    int serving = 0;
    std::vector<std::shared_ptr<mInstanceDelivery>> waiting;
};

namespace {

// True when the peer of a connected Unix-domain socket runs as this
// process's user.
bool PeerIsOwnUser(int connection) {
    ucred peer;
    socklen_t size = sizeof peer;
    return getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
           peer.uid == getuid();
}

// One connection, on a thread of its own.
void Serve(const std::shared_ptr<mServer::Shared> &shared, int connection, Clock::time_point arrival) {
    // The directory keeps others out already; the peer's credentials say so
    // once more for this one connection.
    if (!PeerIsOwnUser(connection))
        return;
    // Counted from the arrival and shorter than the sender's wait, so that
    // an answer given is one heard.
    const auto deadline = arrival + std::chrono::milliseconds(INSTANCE_TIMEOUT_MS * 2 / 3);
    std::string line;
    if (!ReadLine(connection, &line, MAX_MESSAGE_BYTES, deadline, shared->wakeRead))
        return;
    // One that gave up hears no answer: it tries again, or says so.
    if (PeerHasGone(connection))
        return;
    auto delivery = std::make_shared<mInstanceDelivery>(
        mInstanceMessage::Decode(wxString::FromUTF8(line.data(), line.size())));
    if (!shared->Post(delivery))
        return;
    const bool accepted = delivery->AwaitAnswer(MillisecondsLeft(deadline));
    shared->Forget(delivery);
    WriteAll(connection, std::string(accepted ? ACCEPTED : REFUSED_ANSWER) + "\n", deadline);
}

void ServeAndClose(std::shared_ptr<mServer::Shared> shared, int connection, Clock::time_point arrival) {
    Serve(shared, connection, arrival);
    close(connection);
    shared->Leave();
}

} // namespace

mServer::mServer(wxEvtHandler *handler) : handler(handler) {}

mServer::~mServer() {
    if (thread.joinable()) {
        const char wake = 'x';
        if (write(wakeWrite, &wake, 1) < 0) {
            // The pipe cannot be full: one byte is ever written.
        }
        thread.join();
        // A connection still served past the bound only ends its own
        // thread: it posts nothing any more and holds what it uses.
        shared->Stop(STOP_WAIT_MS);
    }
    for (int fd : {listener, wakeWrite})
        if (fd >= 0)
            close(fd);
    struct stat st;
    if (listener >= 0 && stat(path.fn_str(), &st) == 0 && static_cast<unsigned long long>(st.st_ino) == socketInode)
        unlink(path.fn_str());
}

bool mServer::Create(const wxString &socketPath) {
    sockaddr_un address;
    if (listener >= 0 || !FillAddress(socketPath, &address))
        return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    unlink(address.sun_path); // a socket left by an instance that crashed
    const mode_t oldMask = umask(0177);
    const bool bound = bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    umask(oldMask);
    int wake[2] = {-1, -1};
    if (!bound || chmod(address.sun_path, 0600) != 0 || listen(fd, 16) != 0 || pipe2(wake, O_CLOEXEC) != 0) {
        if (bound)
            unlink(address.sun_path);
        close(fd);
        return false;
    }
    struct stat st;
    if (stat(address.sun_path, &st) == 0)
        socketInode = static_cast<unsigned long long>(st.st_ino);
    listener = fd;
    shared = std::make_shared<Shared>(handler, wake[0]);
    wakeWrite = wake[1];
    path = socketPath;
    thread = std::thread(&mServer::Listen, this);
    return true;
}

void mServer::Listen() {
    for (;;) {
        pollfd watched[2] = {{listener, POLLIN, 0}, {shared->wakeRead, POLLIN, 0}};
        if (poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (watched[1].revents != 0)
            return; // the server is going away
        const int connection = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        // Each connection on its own, so that none waits for another.
        const auto arrival = Clock::now();
        if (!shared->Enter()) {
            close(connection); // too many at once: the sender tries again
            continue;
        }
        try {
            std::thread(ServeAndClose, shared, connection, arrival).detach();
        } catch (const std::system_error &) {
            close(connection);
            shared->Leave();
        }
    }
}
