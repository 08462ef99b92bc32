#ifndef TARNVALE_TESTS_SUPPORT_LOOPBACKCONNECTION_H
#define TARNVALE_TESTS_SUPPORT_LOOPBACKCONNECTION_H

#include <string>

// A plain TCP connection to 127.0.0.1, for the test peers' own smoke tests
// (never for testing the program's clients). Test thread only; every call
// blocks, each wait for data bounded by the time-out.
class LoopbackConnection {
public:
    explicit LoopbackConnection(int port, int timeoutMs = 10000);
    ~LoopbackConnection();
    LoopbackConnection(const LoopbackConnection &) = delete;
    LoopbackConnection &operator=(const LoopbackConnection &) = delete;

    bool IsOpen() const { return fd >= 0; }

    // Writes all of the bytes; false when the connection failed.
    bool Send(const std::string &bytes);

    // One line with its LF; what is left (maybe "") at end of stream or time-out.
    std::string ReadLine();

    // Everything up to the peer's close; *closed tells whether the close came
    // before a wait timed out.
    std::string ReadAll(bool *closed = nullptr);

    void Close();

private:
    // Appends what arrives next to the buffer; false at end of stream, error or time-out.
    bool Fill();

    int fd = -1;
    int timeoutMs;
    bool timedOut = false;
    std::string buffer;
};

#endif
