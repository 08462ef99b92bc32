#ifndef TARNVALE_MODEL_WXMD5_H
#define TARNVALE_MODEL_WXMD5_H

#include <wx/filename.h>
#include <wx/string.h>

#include <cstdint>

// The MD5 state of RFC 1321.
struct MD5Context {
    uint32_t buf[4];
    uint32_t bits[2]; // bits fed so far, low word first
    unsigned char in[64];
};

void MD5Init(MD5Context *ctx);
void MD5Update(MD5Context *ctx, const unsigned char *buf, uint32_t len);
void MD5Final(unsigned char digest[16], MD5Context *ctx);
void MD5Transform(uint32_t buf[4], const uint32_t in[16]);
// The 16 digest bytes as 32 upper-case hexadecimal digits.
wxString MD5Text(const unsigned char digest[16]);

// MD5 digest of a file or a text as 32 upper-case hexadecimal digits.
// One calculator belongs to one thread; only the GUI thread may yield.
class wxMD5 {
public:
    wxMD5();
    explicit wxMD5(const wxString &text);
    explicit wxMD5(const wxFileName &file);
    virtual ~wxMD5();

    void SetText(const wxString &text);
    void SetFile(const wxFileName &file);

    // The digest, computed once per source. "" for a missing or unreadable
    // file (never the digest of part of it) and for an empty text. With
    // yield set, pending events run after every block read (GUI thread only).
    wxString GetDigest(bool yield = false);

    static wxString GetDigest(const wxFileName &file);
    static wxString GetDigest(const wxString &text);

private:
    bool calculated;
    unsigned char digest[16];
    wchar_t digestString[33];
    wxString text;
    bool isFile;
    wxFileName file;
};

#endif
