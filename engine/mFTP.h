#ifndef TARNVALE_ENGINE_MFTP_H
#define TARNVALE_ENGINE_MFTP_H

#include <wx/arrstr.h>
#include <wx/longlong.h>
#include <wx/protocol/ftp.h>
#include <wx/string.h>

#include <functional>
#include <memory>

// The toolkit's FTP client with what the engine needs beyond it: a 64-bit
// size query with a listing fallback, listings read into bounded memory, a
// restart position sent right before the retrieve command, and a retrieve
// stream whose reads return what has arrived instead of waiting for full
// buffers. No argument holding CR, LF or NUL is ever sent.
//
// Threads: made, used and deleted by one part thread; every call that talks
// to the server blocks for at most the client's time-out.
class mFTP : public wxFTP {
public:
    // A listing stops being read after this many bytes.
    static constexpr size_t MAX_LISTING_BYTES = 1024 * 1024;

    // Makes a client. The toolkit's constructor reads the user's passwd
    // entry through getpwuid, whose result is shared by the whole process:
    // part threads make their clients one at a time.
    static std::unique_ptr<mFTP> Create();

    ~mFTP() override;

    // A test that the waits for the server ask every 100 ms: true ends them
    // (the download was stopped). Then no reply is waited for any more:
    // the connection is closed without a goodbye.
    void StopWhen(std::function<bool()> test) { stopped = std::move(test); }

    // Connects, waits for the greeting (for at most the client's time-out,
    // and only while not stopped) and logs in. True when logged in.
    bool Connect(const wxSockAddress &address, bool wait = true) override;
    using wxFTP::Connect;
    bool Close() override;

    // The size in bytes of `name` in the current directory, or -1. Blocks.
    wxLongLong_t GetFileSize(const wxString &name);

    // A stream over a new data connection carrying `name` from the restart
    // position on, or null; the position is sent as REST right before RETR.
    // Deleting the stream reads the transfer's closing reply. Blocks.
    wxInputStream *GetInputStream(const wxString &name) override;
    void SetRestartPosition(wxLongLong_t position) { restartPosition = position; }

    // A listing of the current directory ("NLST"/"LIST", a blank and
    // `wildcard` when given), at most MAX_LISTING_BYTES of it; false when no
    // data connection or no listing came. Lines that hold a control
    // character other than a tab are dropped. Blocks.
    bool ListLines(wxArrayString &lines, const wxString &wildcard, bool details);

    // Whether `text` may go on the control connection: no CR, LF or NUL.
    static bool SafeArgument(const wxString &text);

    // The stream's end of a transfer: reads the closing reply (briefly when
    // the transfer was cut short) and leaves the client ready for Close.
    void EndTransfer(bool complete);

private:
    mFTP() = default;

    bool NameExists(const wxString &name);
    bool Stopped() const { return stopped && stopped(); }
    // Waits for bytes on the control connection for at most the client's
    // time-out; false when none came or the download was stopped.
    bool WaitForReply();

    std::function<bool()> stopped;

    wxLongLong_t restartPosition = 0;
};

#endif
