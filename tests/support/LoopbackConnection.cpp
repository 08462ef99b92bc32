/*
 * Wraps a blocking IPv4 socket to the loopback address. Send writes directly, while ReadLine and
 * ReadAll take their data from a buffer that Fill tops up with one poll and one recv at a time. A
 * negative fd means closed, and every method copes with it.
 */
#include "support/LoopbackConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

LoopbackConnection::LoopbackConnection(int port, int timeoutMs) : timeoutMs(timeoutMs) {
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A refused connection ends in the same state as a failed socket call, so IsOpen() covers
    // both.
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        Close();
}

LoopbackConnection::~LoopbackConnection() { Close(); }

void LoopbackConnection::Close() {
    if (fd >= 0)
        close(fd);
    fd = -1;
}

bool LoopbackConnection::Send(const std::string &bytes) {
    size_t sent = 0;
    while (fd >= 0 && sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // would kill the test process. The call may take only part of the bytes, hence the loop.
        ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return fd >= 0;
}

bool LoopbackConnection::Fill() {
    if (fd < 0)
        return false;
    pollfd p{fd, POLLIN, 0};
    int ready;
    do {
        ready = poll(&p, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    // Remembered so that ReadAll can tell a silent peer from one that closed.
    if (ready == 0)
        timedOut = true;
    if (ready <= 0)
        return false;
    char chunk[65536];
    ssize_t n;
    do {
        n = recv(fd, chunk, sizeof chunk, 0);
    } while (n < 0 && errno == EINTR);
    if (n <= 0)
        return false;
    buffer.append(chunk, static_cast<size_t>(n));
    return true;
}

std::string LoopbackConnection::ReadLine() {
    size_t end;
    while ((end = buffer.find('\n')) == std::string::npos)
        if (!Fill()) {
            std::string rest;
            rest.swap(buffer);
            return rest;
        }
    // Bytes after the LF stay for the next call: "ab\ncd" gives "ab\n" and keeps "cd".
    std::string line = buffer.substr(0, end + 1);
    buffer.erase(0, end + 1);
    return line;
}

std::string LoopbackConnection::ReadAll(bool *closed) {
    // Clears a time-out left by an earlier ReadLine.
    timedOut = false;
    while (Fill()) {
    }
    if (closed)
        *closed = !timedOut;
    std::string all;
    all.swap(buffer);
    return all;
}
