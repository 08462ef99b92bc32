/*
 * Splits address text into percent-escaped components and builds text back from them. The
 * constructor completes a missing scheme, then runs Parse, and runs it again when the result turns
 * out to be a host with a port or to carry a metalink address. Parse starts with Clear, so only
 * the last run counts. The getters work from the stored components and their has-flags, which tell
 * an absent part from an empty one.
 */
#include "model/mUrlName.h"

#include <wx/listimpl.cpp>

// Generates the list's member code, including the deletion of its elements, so it has to follow
// both listimpl.cpp and the full definition of mUrlName.
WX_DEFINE_LIST(mUrlList);

namespace {

bool IsAlpha(wxUniChar c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(wxUniChar c) {
    return c >= '0' && c <= '9';
}

bool IsHex(wxUniChar c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsSchemeChar(wxUniChar c) {
    return IsAlpha(c) || IsDigit(c) || c == '+' || c == '-' || c == '.';
}

bool IsUnreserved(wxUniChar c) {
    return IsAlpha(c) || IsDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

bool IsSubDelim(wxUniChar c) {
    switch (c.GetValue()) {
    case '!': case '$': case '&': case '\'': case '(': case ')':
    case '*': case '+': case ',': case ';': case '=':
        return true;
    default:
        return false;
    }
}

// Character sets of the components (RFC 3986, section 3).
bool InRegName(wxUniChar c) { return IsUnreserved(c) || IsSubDelim(c); }
bool InIpLiteral(wxUniChar c) { return InRegName(c) || c == ':' || c == '[' || c == ']'; }
bool InUserInfo(wxUniChar c) { return InRegName(c) || c == ':'; }
bool InPath(wxUniChar c) { return InRegName(c) || c == ':' || c == '@' || c == '/'; }
bool InQuery(wxUniChar c) { return InPath(c) || c == '?'; }

void AppendByteEscape(wxString &out, unsigned byte) {
    static const char hex[] = "0123456789ABCDEF";
    out << '%' << hex[(byte >> 4) & 0xF] << hex[byte & 0xF];
}

// Escapes one character as its UTF-8 bytes; what is no Unicode scalar value
// (a lone surrogate, a value past U+10FFFF) is written as U+FFFD.
void AppendCharEscape(wxString &out, wxUniChar c) {
    unsigned long cp = c.GetValue();
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    // The lead byte tells the length and each further byte carries six bits: U+20AC takes the
    // three-byte branch and gives "%E2%82%AC".
    if (cp < 0x80) {
        AppendByteEscape(out, cp);
    } else if (cp < 0x800) {
        AppendByteEscape(out, 0xC0 | (cp >> 6));
        AppendByteEscape(out, 0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        AppendByteEscape(out, 0xE0 | (cp >> 12));
        AppendByteEscape(out, 0x80 | ((cp >> 6) & 0x3F));
        AppendByteEscape(out, 0x80 | (cp & 0x3F));
    } else {
        AppendByteEscape(out, 0xF0 | (cp >> 18));
        AppendByteEscape(out, 0x80 | ((cp >> 12) & 0x3F));
        AppendByteEscape(out, 0x80 | ((cp >> 6) & 0x3F));
        AppendByteEscape(out, 0x80 | (cp & 0x3F));
    }
}

// text[from, to) with escapes kept as they stand and every character that
// `allowed` refuses percent-escaped. `noColonUntilSlash` escapes ":" in the
// first segment, as a path without scheme needs so it is not read as one.
wxString Escaped(const wxString &text, size_t from, size_t to, bool (*allowed)(wxUniChar),
                 bool noColonUntilSlash = false) {
    wxString out;
    bool firstSegment = true;
    for (size_t i = from; i < to; ++i) {
        const wxUniChar c = text[i];
        if (c == '/')
            firstSegment = false;
        // Keeping valid escapes lets an address that was already escaped pass through again
        // unchanged: "a%20b" stays as it is. No component set allows "%", so a bare one is escaped
        // and "100%" becomes "100%25". The bound is `to`, so an escape never reaches into the next
        // component.
        if (c == '%' && i + 2 < to && IsHex(text[i + 1]) && IsHex(text[i + 2])) {
            out << c << text[i + 1] << text[i + 2];
            i += 2;
        } else if (allowed(c) && !(noColonUntilSlash && firstSegment && c == ':')) {
            out << c;
        } else {
            AppendCharEscape(out, c);
        }
    }
    return out;
}

// Removes "." and ".." segments (RFC 3986, section 5.2.4).
wxString RemoveDotSegments(wxString in) {
    wxString out;
    while (!in.empty()) {
        if (in.StartsWith("../")) {
            in.erase(0, 3);
        } else if (in.StartsWith("./")) {
            in.erase(0, 2);
        } else if (in.StartsWith("/./")) {
            // Only two characters go, because the second "/" has to stay as the start of the next
            // segment.
            in.erase(0, 2);
        } else if (in == "/.") {
            in = "/";
        } else if (in.StartsWith("/../") || in == "/..") {
            in = "/" + in.Mid(in == "/.." ? 3 : 4);
            // Drops the last segment already written: for "/a/b/../c", `out` is "/a/b" and `in`
            // becomes "/c", so `out` is cut to "/a" and the result is "/a/c". With nothing left to
            // cut, `out` stays empty, so ".." cannot climb above the root.
            const size_t cut = out.rfind('/');
            out.erase(cut == wxString::npos ? 0 : cut);
        } else if (in == "." || in == "..") {
            in.clear();
        } else {
            // The search skips index 0 so that a segment moves together with its leading "/".
            // Starting at 0 would find that same slash, move nothing and loop for ever.
            const size_t next = in.find('/', 1);
            const size_t len = next == wxString::npos ? in.length() : next;
            out << in.Left(len);
            in.erase(0, len);
        }
    }
    return out;
}

// Returns `limit` when nothing is found before it, so callers can use the result directly as the
// end of a component and test `result < limit` for presence.
size_t FindFirstOf(const wxString &text, const char *chars, size_t from, size_t limit) {
    const size_t at = text.find_first_of(chars, from);
    return (at == wxString::npos || at > limit) ? limit : at;
}

bool IsFetchableScheme(const wxString &scheme) {
    const wxString lower = scheme.Lower();
    return lower == "http" || lower == "ftp" || lower == "file";
}

} // namespace

mUrlName::mUrlName() = default;

mUrlName::mUrlName(const wxString &text) {
    // A missing scheme is completed from what the text looks like.
    wxString full = text;
    const wxString head = text.Left(4).Lower();
    if (head == "www.")
        full = "http://" + text;
    else if (head == "ftp.")
        full = "ftp://" + text;
    else if (text.length() >= 1 && text[0] == '/')
        full = "file://" + text;
    else if (text.length() >= 2 && text[1] == ':')
        full = "file://" + text;

    Parse(full);

    // An unknown scheme without "/" after its ":" is a host with a port
    // ("localhost:8080/f.bin"); one followed by "/" is a real scheme that we
    // cannot fetch ("https://h/x"): it keeps its text and stays incomplete.
    if (hasScheme && !IsFetchableScheme(scheme)) {
        const size_t after = scheme.length() + 1;
        if (after >= full.length() || full[after] != '/')
            Parse("http://" + full);
    }

    // The marker is 11 characters long and what follows it replaces the whole address. Mid makes a
    // new string, which matters because Parse clears `fragment` before it reads its argument. No
    // scheme is completed for this inner address, as that happens only in the constructor.
    if (hasFragment) {
        if (fragment.Left(11).Lower() == "!metalink3!")
            Parse(fragment.Mid(11));
        else {
            fragment.clear();
            hasFragment = false;
        }
    }
}

void mUrlName::Clear() {
    scheme.clear();
    userInfo.clear();
    server.clear();
    port.clear();
    path.clear();
    query.clear();
    fragment.clear();
    hasScheme = hasUserInfo = hasServer = hasPort = hasPath = hasQuery = hasFragment = false;
}

// Reads from left to right; `i` is the first character not yet taken by a component. Delimiters
// are looked for in the raw text, and each component is escaped only after it has been cut out.
void mUrlName::Parse(const wxString &text) {
    Clear();
    const size_t n = text.length();
    size_t i = 0;

    // A leading name counts as a scheme only if ":" follows. Otherwise `i` stays 0 and the same
    // characters are read again as the path.
    if (n > 0 && IsAlpha(text[0])) {
        size_t j = 1;
        while (j < n && IsSchemeChar(text[j]))
            ++j;
        if (j < n && text[j] == ':') {
            // Schemes are case-insensitive (RFC 3986): kept in their
            // canonical lower case, "HTTP://h/x" is an http address.
            scheme = text.Left(j).Lower();
            hasScheme = true;
            i = j + 1;
        }
    }

    if (i + 1 < n && text[i] == '/' && text[i + 1] == '/') {
        i += 2;
        // Everything after "file://" is the path: local files have no server.
        if (!(hasScheme && scheme == "file")) {
            hasServer = true;
            const size_t end = FindFirstOf(text, "/?#", i, n);
            // The search stops at `end`, so an "@" in the path or query does not make user
            // information. The first "@" divides; a later one is escaped into the server: "a@b@h"
            // gives user "a" and server "b%40h".
            const size_t at = FindFirstOf(text, "@", i, end);
            if (at < end) {
                userInfo = Escaped(text, i, at, InUserInfo);
                hasUserInfo = true;
                i = at + 1;
            }
            // For a bracketed address the search for the port's colon starts at "]", so
            // "[::1]:8080" gives server "[::1]" and port "8080" instead of breaking at the first
            // colon inside. Without a closing "]" everything up to `end` is the server.
            size_t hostEnd = i;
            const bool literal = i < end && text[i] == '[';
            if (literal)
                hostEnd = FindFirstOf(text, "]", i, end);
            const size_t colon = FindFirstOf(text, ":", hostEnd, end);
            server = Escaped(text, i, colon, literal ? InIpLiteral : InRegName);
            if (colon < end) {
                // An empty port ("http://h:/x") means the scheme's default.
                port = Escaped(text, colon + 1, end, InRegName);
                hasPort = !port.empty();
            }
            i = end;
        }
    }

    const size_t pathEnd = FindFirstOf(text, "?#", i, n);
    // Text such as "12:3/x" has no scheme, since it starts with a digit, and its path is stored as
    // "12%3A3/x".
    const bool relative = !hasScheme && !hasServer;
    path = RemoveDotSegments(Escaped(text, i, pathEnd, InPath, relative));
    hasPath = !path.empty();
    i = pathEnd;

    if (i < n && text[i] == '?') {
        const size_t end = FindFirstOf(text, "#", i + 1, n);
        query = Escaped(text, i + 1, end, InQuery);
        hasQuery = true;
        i = end;
    }
    if (i < n && text[i] == '#') {
        // "#" is not allowed in a fragment: a later one is escaped.
        fragment = Escaped(text, i + 1, n, InQuery);
        hasFragment = true;
    }
}

wxString mUrlName::GetFullPath() const {
    wxString full;
    if (hasScheme)
        full << scheme << ':';
    if (hasServer) {
        full << "//";
        if (hasUserInfo)
            full << userInfo << '@';
        full << server;
        if (hasPort)
            full << ':' << port;
    } else if (path.StartsWith("//")) {
        // Keeps a path like "//share/x" from being read as a server next time.
        full << "//";
    }
    full << path;
    if (hasQuery)
        full << '?' << query;
    if (hasFragment)
        full << '#' << fragment;
    return full;
}

wxString mUrlName::GetFullName() const {
    const size_t slash = path.rfind('/');
    return slash == wxString::npos ? path : path.Mid(slash + 1);
}

// Keeps apart addresses that differ only in the query: "/get?id=7" gives "get?id=7".
wxString mUrlName::GetFullRealName() const {
    wxString name = GetFullName();
    if (hasQuery)
        name << '?' << query;
    return name;
}

// "/a/b/f" gives "/a/b/". A path without any slash, or with only the leading one, gives "/".
wxString mUrlName::GetDir() const {
    const size_t slash = path.rfind('/');
    if (slash == wxString::npos || slash == 0)
        return "/";
    return path.Left(slash) + "/";
}

wxString mUrlName::GetHost() const {
    return server;
}

wxString mUrlName::GetPort() const {
    if (hasPort)
        return port;
    switch (Type()) {
    case HTTP:
        return "80";
    case FTP:
        return "21";
    default:
        return "0";
    }
}

// Plain comparison is enough because Parse stores the scheme in lower case.
int mUrlName::Type() const {
    if (scheme == "http")
        return HTTP;
    if (scheme == "ftp")
        return FTP;
    if (scheme == "file")
        return LOCAL_FILE;
    return -1;
}

bool mUrlName::IsComplete() const {
    if (!hasScheme || !hasPath)
        return false;
    if (Type() == LOCAL_FILE)
        return true;
    if (!IsFetchableScheme(scheme) || !hasServer || server.empty())
        return false;
    if (hasPort) {
        for (wxUniChar c : port)
            if (!IsDigit(c))
                return false;
    }
    return true;
}

// Returns bytes rather than a wxString because decoded escapes need not form valid UTF-8. "%41"
// becomes 4 * 16 + 1 = 65, the letter "A".
std::string mUrlName::DecodeEscapes(const wxString &escaped) {
    auto hex = [](wxUniChar c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::string bytes;
    for (size_t i = 0; i < escaped.length(); ++i) {
        const wxUniChar c = escaped[i];
        if (c == '%' && i + 2 < escaped.length() && hex(escaped[i + 1]) >= 0 && hex(escaped[i + 2]) >= 0) {
            bytes += static_cast<char>(hex(escaped[i + 1]) * 16 + hex(escaped[i + 2]));
            i += 2;
        } else {
            bytes += wxString(c).utf8_string();
        }
    }
    return bytes;
}
