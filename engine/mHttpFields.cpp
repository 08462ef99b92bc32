#include "engine/mHttpFields.h"

#include "model/MyUtilFunctions.h"
#include "model/mUrlName.h"

#include <wx/filename.h>
#include <wx/tokenzr.h>

namespace {

// Decimal digits of text[*pos..], at most 18 of them; false without any.
bool TakeNumber(const wxString &text, size_t *pos, wxLongLong_t *value) {
    size_t i = *pos;
    wxLongLong_t n = 0;
    while (i < text.length() && text[i] >= '0' && text[i] <= '9') {
        if (i - *pos == 18)
            return false;
        n = n * 10 + (text[i] - '0');
        ++i;
    }
    if (i == *pos)
        return false;
    *pos = i;
    *value = n;
    return true;
}

bool IsBlank(wxUniChar c) { return c == ' ' || c == '\t'; }

// "scheme://[userinfo@]host[:port]" of an address.
wxString Authority(const mUrlName &url) {
    wxString text = url.GetScheme() + "://";
    if (url.HasUserInfo())
        text << url.GetUserInfo() << '@';
    text << url.GetHost();
    if (url.HasPort())
        text << ':' << url.GetPort();
    return text;
}

} // namespace

bool mHttpFields::ParseContentRange(const wxString &value, ContentRange *range) {
    const wxString text = value.Strip(wxString::both);
    if (text.Left(5).Lower() != "bytes" || text.length() < 6 || !IsBlank(text[5]))
        return false;
    size_t pos = 5;
    while (pos < text.length() && IsBlank(text[pos]))
        ++pos;
    ContentRange parsed;
    if (!TakeNumber(text, &pos, &parsed.first) || pos >= text.length() || text[pos] != '-')
        return false;
    ++pos;
    if (!TakeNumber(text, &pos, &parsed.last) || pos >= text.length() || text[pos] != '/')
        return false;
    ++pos;
    if (pos + 1 == text.length() && text[pos] == '*')
        parsed.total = -1;
    else if (!TakeNumber(text, &pos, &parsed.total) || pos != text.length())
        return false;
    if (parsed.first > parsed.last || (parsed.total >= 0 && parsed.last >= parsed.total))
        return false;
    *range = parsed;
    return true;
}

wxLongLong_t mHttpFields::UnsatisfiedRangeTotal(const wxString &value) {
    const wxString text = value.Strip(wxString::both);
    if (text.Left(5).Lower() != "bytes" || text.length() < 6 || !IsBlank(text[5]))
        return -1;
    size_t pos = 5;
    while (pos < text.length() && IsBlank(text[pos]))
        ++pos;
    if (text.Mid(pos, 2) != "*/")
        return -1;
    pos += 2;
    wxLongLong_t total;
    if (!TakeNumber(text, &pos, &total) || pos != text.length())
        return -1;
    return total;
}

wxString mHttpFields::Validator(const wxString &etag, const wxString &lastModified) {
    const wxString tag = etag.Strip(wxString::both);
    if (!tag.empty() && !tag.Upper().StartsWith("W/"))
        return "ETag " + tag;
    const wxString date = lastModified.Strip(wxString::both);
    return date.empty() ? wxString() : "Last-Modified " + date;
}

bool mHttpFields::ValidatorsDiffer(const wxString &a, const wxString &b) {
    if (a.empty() || b.empty() || a.BeforeFirst(' ') != b.BeforeFirst(' '))
        return false;
    return a != b;
}

wxLongLong_t mHttpFields::ParseLength(const wxString &value) {
    const wxString text = value.Strip(wxString::both);
    size_t pos = 0;
    wxLongLong_t length;
    if (!TakeNumber(text, &pos, &length) || pos != text.length())
        return -1;
    return length;
}

bool mHttpFields::AcceptsByteRanges(const wxString &value) {
    wxStringTokenizer units(value, ", \t", wxTOKEN_STRTOK);
    while (units.HasMoreTokens())
        if (units.GetNextToken().Lower() == "bytes")
            return true;
    return false;
}

bool mHttpFields::IsChunked(const wxString &value) {
    return value.Strip(wxString::both).Lower().EndsWith("chunked");
}

wxString mHttpFields::DispositionName(const wxString &value) {
    wxStringTokenizer words(value, " \t", wxTOKEN_STRTOK);
    while (words.HasMoreTokens()) {
        const wxString word = words.GetNextToken();
        if (word.Left(9).Lower() != "filename=")
            continue;
        wxString rest = word.Mid(9);
        if (rest.StartsWith("\"")) {
            const size_t last = rest.rfind('"');
            return last == 0 ? wxString() : rest.Mid(1, last - 1);
        }
        // "filename=a.bin; size=1": the separator is no part of the name.
        while (rest.EndsWith(";"))
            rest.RemoveLast();
        return rest;
    }
    return wxString();
}

wxString mHttpFields::CleanName(const wxString &name) {
    const wxString forbidden = wxFileName::GetForbiddenChars() + "/";
    wxString clean = name;
    for (size_t i = 0; i < clean.length(); ++i)
        if (forbidden.find(clean[i]) != wxString::npos)
            clean[i] = '_';
    return MyUtilFunctions::SafeFileName(clean);
}

wxString mHttpFields::ServerFileName(const wxString &name) {
    return MyUtilFunctions::OutsideFileName(name, wxString());
}

bool mHttpFields::ResolveLocation(const mUrlName &current, const wxString &location, mUrlName *result) {
    const wxString value = location.Strip(wxString::both);
    if (value.empty())
        return false;
    mUrlName resolved;
    if (value.StartsWith("//")) {
        resolved = mUrlName(current.GetScheme() + ":" + value);
    } else if (value.StartsWith("/")) {
        resolved = mUrlName(Authority(current) + value);
    } else {
        const mUrlName made(value);
        if (made.HasScheme())
            resolved = made;
        else if (value.StartsWith("?"))
            resolved = mUrlName(Authority(current) + current.GetDir() + current.GetFullName() + value);
        else
            resolved = mUrlName(Authority(current) + current.GetDir() + value);
    }
    *result = resolved;
    return resolved.Type() != LOCAL_FILE && resolved.IsComplete();
}

bool mHttpFields::SameServer(const mUrlName &a, const mUrlName &b) {
    return ServerKey(a) == ServerKey(b);
}

wxString mHttpFields::ServerKey(const mUrlName &url) {
    return (url.GetScheme() + "://" + url.GetHost()).Lower() + ":" + url.GetPort();
}
