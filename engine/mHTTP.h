#ifndef TARNVALE_ENGINE_MHTTP_H
#define TARNVALE_ENGINE_MHTTP_H

#include <wx/longlong.h>
#include <wx/protocol/http.h>
#include <wx/string.h>

#include <functional>
#include <string>

class mUrlName;

// The engine's HTTP client for exactly one GET on one connection: it
// connects, sends a request for the file from a byte offset to its end, and
// reads the reply header. The body stays for the caller, who reads it with
// ReadBody. It never follows redirects.
//
// The socket is blocking from construction on, and the header is read here,
// never by the toolkit's line reader (it would switch the socket to
// non-blocking mode, which hooks a part thread's socket into the GUI thread's
// main loop; see mFTP). Reads that must not wait go through a short
// wait-for-read. wxSocketBase::Initialize() must have run on the main thread.
//
// Threads: belongs to one part thread at a time; nothing in it is shared.
class mHTTP : public wxHTTP {
public:
    // The socket's time-out for connecting and writing.
    static const long SOCKET_TIMEOUT_S = 600;
    // How long the whole reply header may take to arrive.
    static const int HEADER_WAIT_MS = 30000;
    // The longest reply header read; a longer one is refused.
    static const size_t MAX_HEADER_BYTES = 65536;

    mHTTP();
    ~mHTTP() override;

    using wxHTTP::Connect;
    // Connects at once, whatever `wait` says, and returns when connected,
    // failed or stopped (see StopWhen; blocks up to the socket's time-out).
    // True when connected.
    bool Connect(const wxSockAddress &address, bool wait = true) override;

    // The request goes to an HTTP proxy: the request line names the whole
    // address, and `authorization` (when not empty) is sent verbatim as the
    // Proxy-Authorization value.
    void UseProxy(const wxString &authorization);

    // The text as bytes: the low 8 bits of every character.
    static std::string wxstr2str(const wxString &text);

    // Builds the GET request for `url` from byte `start` on, replacing any
    // earlier one, and returns it.
    wxString BuildGetRequest(const mUrlName &url, wxLongLong_t start);
    // The request as it may be logged: credential values masked, and a
    // login in a proxy request line's address hidden.
    wxString LoggableRequest() const { return loggableRequest; }
    // Writes the request (nothing when none is built). Blocks until written
    // or the time-out.
    void SendGetRequest();

    // Reads the reply header up to its blank line, skipping interim (1xx)
    // replies, for at most HEADER_WAIT_MS and MAX_HEADER_BYTES, and no
    // longer than `stopped` (see StopWhen) stays false. True when a whole
    // final header came; the bytes after it are the body's first. Reads the
    // socket only once in the object's life.
    bool ParseHeaders();
    // A test the waits for the connection and the reply ask every 100 ms:
    // true ends them (the download was stopped).
    void StopWhen(std::function<bool()> test) { stopped = std::move(test); }
    // The status and header lines as read (ParseHeaders first when needed).
    wxString GetResponseMessage();
    bool HeaderComplete() const { return headerComplete; }
    int GetStatusCode() const { return statusCode; }

    // Up to `size` body bytes: those read with the header first, then what
    // the socket has, waiting at most waitMs for it. 0 when nothing came;
    // *closed tells that the connection has ended.
    size_t ReadBody(void *buffer, size_t size, int waitMs, bool *closed);

private:
    // Parses one header block (status line, header lines); returns the
    // status class.
    int ParseHeaderBlock(const std::string &block);

    wxString requestHeaders;
    wxString requestLine;
    wxString responseMessage;
    wxString loggableRequest;
    int statusCode = 0;
    bool proxyMode = false;
    wxString proxyAuthorization;

    std::function<bool()> stopped;
    bool headerRead = false;
    bool headerComplete = false;
    bool connectionEnded = false;
    std::string bodyStart; // body bytes that came with the header
    size_t bodyStartUsed = 0;
};

#endif
