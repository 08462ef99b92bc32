#ifndef TARNVALE_ENGINE_MHTTPFIELDS_H
#define TARNVALE_ENGINE_MHTTPFIELDS_H

#include <wx/longlong.h>
#include <wx/string.h>

class mUrlName;

// What the header fields of an HTTP reply mean to a download: ranges and
// lengths, the server's file name, and where a Location leads. Pure
// functions of their arguments: any thread, never block.
class mHttpFields {
public:
    mHttpFields() = delete;

    // "bytes FIRST-LAST/TOTAL", TOTAL possibly "*" (then total is -1).
    struct ContentRange {
        wxLongLong_t first = -1;
        wxLongLong_t last = -1;
        wxLongLong_t total = -1;
    };
    // False for anything but a well-formed byte range with FIRST <= LAST
    // (and LAST < TOTAL when the total is known).
    static bool ParseContentRange(const wxString &value, ContentRange *range);

    // The total of an unsatisfiable range's Content-Range, "bytes */TOTAL";
    // -1 for anything else.
    static wxLongLong_t UnsatisfiedRangeTotal(const wxString &value);

    // What tells one version of a file from another in a reply: a strong
    // ETag as "ETag " + its value, else "Last-Modified " + the date; empty
    // when the reply has neither (a weak ETag does not count). A modification
    // time less than a minute before the reply's Date does not count either:
    // a server that stamps every reply with the current time would make
    // every resume look like another file.
    static wxString Validator(const wxString &etag, const wxString &lastModified, const wxString &date);
    // Seconds since 1970 of an HTTP date in its preferred form,
    // "Sun, 06 Nov 1994 08:49:37 GMT"; -1 for anything else.
    static wxLongLong_t HttpDateSeconds(const wxString &value);
    // Two validators name different versions of a file: both known, of one
    // kind, and not the same. Unknown ones never differ.
    static bool ValidatorsDiffer(const wxString &a, const wxString &b);

    // A Content-Length value: decimal digits only; -1 for anything else.
    static wxLongLong_t ParseLength(const wxString &value);

    // Accept-Ranges names the "bytes" unit ("none" does not).
    static bool AcceptsByteRanges(const wxString &value);

    // Transfer-Encoding ends in "chunked".
    static bool IsChunked(const wxString &value);

    // The name a Content-Disposition gives: the rest of its first word
    // beginning "filename=" (any letter case), the text between its first
    // and last quotation mark when quoted, without a trailing ";" when not.
    // Empty when there is none.
    static wxString DispositionName(const wxString &value);

    // A name as a download may take it: "*", "?", "/", "\" and control
    // characters become "_".
    static wxString CleanName(const wxString &name);
    // A name a server gave (disposition, redirect address), by the rule for
    // names from outside (MyUtilFunctions::OutsideFileName); "" when nothing
    // of it is left.
    static wxString ServerFileName(const wxString &name);

    // Resolves a Location value against the current address (references
    // beginning "/" or "//" under the current scheme, relative paths against
    // the current directory, addresses with a scheme as they are). False
    // when the result cannot be fetched from here: empty, incomplete, or a
    // local file.
    static bool ResolveLocation(const mUrlName &current, const wxString &location, mUrlName *result);

    // The same scheme, host (any letter case) and port.
    static bool SameServer(const mUrlName &a, const mUrlName &b);
    // "scheme://host:port" in lower case, without a login: equal for the
    // addresses of one server.
    static wxString ServerKey(const mUrlName &url);
};

#endif
