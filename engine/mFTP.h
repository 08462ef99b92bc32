#ifndef TARNVALE_ENGINE_MFTP_H
#define TARNVALE_ENGINE_MFTP_H

#include <wx/arrstr.h>
#include <wx/longlong.h>
#include <wx/socket.h>
#include <wx/stream.h>
#include <wx/string.h>

#include <functional>
#include <memory>
#include <string>

class mFTPInputStream;

// The engine's FTP client: one control connection and passive data
// connections, all blocking sockets. It reads replies itself: the toolkit's
// line reader peeks by switching a socket to non-blocking mode for a moment,
// and in a GUI program that hooks the socket into the GUI thread's main loop,
// whose handlers then race the part thread for it (the GUI thread was seen
// spinning on a watch left behind). Sockets of part threads must stay blocking
// from creation to deletion.
//
// Beyond a plain client: a 64-bit size query with a listing fallback,
// listings read into bounded memory, a restart position sent right before the
// retrieve command, and a retrieve stream whose reads return what has arrived
// instead of waiting for full buffers. No command holding CR, LF or NUL is
// ever sent; every wait for a reply, a connection or a listing ends within
// 100 ms of a stop. Data connections go to the host of the control
// connection, whatever a PASV reply names.
//
// Commands go out as UTF-8, except the characters U+DC80 to U+DCFF, which
// stand for the bytes 0x80 to 0xFF of a name that is not UTF-8 (FromWire):
// such a name reaches the server as the bytes it has there.
//
// Threads: made, used and deleted by one part thread; every call that talks
// to the server blocks for at most the client's time-out.
class mFTP : public wxSocketClient {
public:
    // A listing stops being read after this many bytes.
    static constexpr size_t MAX_LISTING_BYTES = 1024 * 1024;
    // A reply line, and a whole reply, longer than this is refused: the
    // connection counts as broken.
    static constexpr size_t MAX_REPLY_LINE_BYTES = 8192;
    static constexpr size_t MAX_REPLY_BYTES = 65536;
    // How long a reply is waited for, and the socket's time-out for
    // connecting and writing.
    static const long TIMEOUT_SECONDS = 60;

    static std::unique_ptr<mFTP> Create();

    ~mFTP() override;

    // A test that the waits for the server ask every 100 ms: true ends them
    // (the download was stopped). Then no reply is waited for any more:
    // the connection is closed without a goodbye.
    void StopWhen(std::function<bool()> test) { stopped = std::move(test); }

    void SetUser(const wxString &name) { user = name; }
    void SetPassword(const wxString &secret) { password = secret; }

    // Connects and waits for the greeting (each only while not stopped;
    // the greeting for at most the time-out) and logs in. True when logged
    // in; false without a user name.
    bool Connect(const wxSockAddress &address, bool wait = true) override;
    using wxSocketClient::Connect;
    // Says goodbye (unless stopped or broken; its reply is waited for
    // briefly) and closes the control connection.
    bool Close() override;

    // Sends one command line and reads its whole reply: the reply's first
    // digit, or 0 when none came, the reply was malformed or too long, the
    // command held CR, LF or NUL, or a transfer is open. After a failure of
    // the connection every later command gives 0.
    char SendCommand(const wxString &command);
    // The text of the last reply, its lines joined by "\n".
    const wxString &GetLastResult() const { return lastResult; }

    bool ChDir(const wxString &directory);
    // Sends "TYPE I" unless the binary type is already set.
    bool SetBinary();

    // The size in bytes of `name` in the current directory, or -1. Blocks.
    wxLongLong_t GetFileSize(const wxString &name);

    // A stream over a new data connection carrying `name` from the restart
    // position on, or null; the position is sent as REST right before RETR.
    // Deleting the stream reads the transfer's closing reply. Blocks.
    mFTPInputStream *GetInputStream(const wxString &name);
    void SetRestartPosition(wxLongLong_t position) { restartPosition = position; }

    // A listing of the current directory ("NLST"/"LIST", a blank and
    // `wildcard` when given), at most MAX_LISTING_BYTES of it; false when no
    // data connection or no listing came. Lines that hold a control
    // character other than a tab are dropped. Blocks.
    bool ListLines(wxArrayString &lines, const wxString &wildcard, bool details);

    // Whether `text` may go on the control connection: no CR, LF or NUL.
    static bool SafeArgument(const wxString &text);

    // Bytes from or for the control connection, as text: UTF-8 when they
    // are, else every byte from 0x80 on as U+DC80 to U+DCFF. ToWire gives
    // the bytes back; other characters go as UTF-8.
    static wxString FromWire(const std::string &bytes);
    static std::string ToWire(const wxString &text);

    // Where a reply to PASV ("227 Entering Passive Mode (h1,h2,h3,h4,p1,p2)",
    // with or without the parentheses) says to connect: a dotted address and
    // a port above 0. False when the reply does not hold six numbers of 0
    // to 255 separated by commas.
    static bool PassiveAddress(const wxString &reply, wxString *host, unsigned short *port);

    // The stream's end of a transfer: reads the closing reply (for a few
    // seconds) and leaves the client ready for Close.
    void EndTransfer(bool complete);

private:
    mFTP();

    bool NameExists(const wxString &name);
    bool Stopped() const { return stopped && stopped(); }
    // Reads one reply (RFC 959: "xyz text", or "xyz-" lines up to the line
    // that starts "xyz "), waiting at most `seconds`; its first digit, or 0.
    char ReadReply(long seconds = TIMEOUT_SECONDS);
    // The next line of the control connection without its line end; false
    // when none came before the deadline or a stop, the connection ended,
    // or the line is too long.
    bool ReadReplyLine(std::string *line, wxLongLong_t deadlineMs);
    // Asks for a passive data connection and opens it; null on failure.
    wxSocketBase *OpenDataConnection();
    // The bytes of a listing up to the end of its data connection, at most
    // MAX_LISTING_BYTES; false on a stop or after a long silence.
    bool ReadListing(wxSocketBase &data, std::string *bytes);
    // Closes the control connection without a goodbye.
    void Drop();

    std::function<bool()> stopped;
    wxString user, password;
    wxString lastResult;
    std::string pending;     // control bytes received past the last line read
    bool broken = false;     // the conversation can no longer be trusted
    bool streaming = false;  // a retrieve stream is open
    bool binary = false;
    wxLongLong_t restartPosition = 0;
};

#endif
