#ifndef TARNVALE_MODEL_MYUTILFUNCTIONS_H
#define TARNVALE_MODEL_MYUTILFUNCTIONS_H

#include <wx/longlong.h>
#include <wx/string.h>

// Conversions between numbers and the texts the lists, the configuration
// file and the message logs show. Stateless: callable from any thread.
class MyUtilFunctions {
public:
    MyUtilFunctions() = delete;

    // value in decimal, zero-padded after the sign to at least width characters.
    static wxString int2wxstr(long value, int width = 0);

    // Decimal text to 64 bits: trimmed, a leading "-" negates, every
    // non-digit is skipped, overflow wraps silently.
    static wxLongLong_t wxstrtolonglong(const wxString &text);

    static double wxlonglongtodouble(wxLongLong_t value);

    // Milliseconds as "1h 2m 3s" / "2m 3s".
    static wxString TimeString(wxLongLong_t milliseconds);
    static wxString TimeString(int milliseconds);

    // Sizes: "0.0 kB", "1.5 kB", "2.5 MB".
    static wxString ByteString(wxLongLong_t bytes);
    // Speeds: as above, but the megabyte form reads "mB".
    static wxString ByteString(long bytes);

    // One character per byte, bytes below 128 keep their codes.
    static wxString str2wxstr(const char *bytes);
    static wxString str2wxstr(char byte);

    // Line n (from 1) of a CR LF text, without its line end.
    static wxString GetLine(wxString text, int n);

    // "Basic " + Base64 of user ":" password (each character one byte).
    static wxString GenerateAuthString(const wxString &user, const wxString &password);

    // The one rule for names that come from outside (servers, metalink
    // documents, the user) before they become a download name, a stored
    // group name or a file name: "/", "\" and control characters become
    // "_"; an empty name, "." and ".." become a safe name.
    static wxString SafeFileName(const wxString &name);

    // The longest name, in UTF-8 bytes, taken from outside: the part files
    // add "." in front and ".tarnvale" + the part number after it.
    static constexpr size_t MAX_OUTSIDE_NAME_BYTES = 200;

    // The rule for a file name that a server or a document gives (a
    // Content-Disposition, the last segment of a redirect, a metalink file
    // name): only what follows the last "/" or "\", without leading dots and
    // blanks (no hidden file may be planted), the characters no file name
    // may hold as "_", cut to MAX_OUTSIDE_NAME_BYTES (keeping a short
    // extension); `fallback` when nothing is left.
    static wxString OutsideFileName(const wxString &name, const wxString &fallback);
};

#endif
