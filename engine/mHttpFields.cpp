/*
 * Turns the text of HTTP header fields into values a download can act on, and compares or resolves
 * the addresses around them. Numbers are read through TakeNumber, so lengths, ranges and dates
 * share one digit limit and one way to fail. Validator depends on HttpDateSeconds to judge a
 * modification time, and ValidatorsDiffer relies on the kind prefix that Validator puts in front.
 * ResolveLocation rebuilds addresses from the parts of the current one, while SameServer compares
 * nothing but ServerKey texts. Malformed input gives false, -1 or an empty string, which callers
 * must test before using a result.
 */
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
        // A 19th digit is refused. 18 digits stay below 10^18, which fits a signed 64-bit number,
        // so the multiplication cannot overflow. On failure neither *pos nor *value has been
        // touched.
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
    // Login and port are written only when the address has them, so a path-only Location keeps the
    // login and port of the current address.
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

wxString mHttpFields::Validator(const wxString &etag, const wxString &lastModified, const wxString &date) {
    const wxString tag = etag.Strip(wxString::both);
    if (!tag.empty() && !tag.Upper().StartsWith("W/"))
        return "ETag " + tag;
    const wxString modified = lastModified.Strip(wxString::both);
    if (modified.empty())
        return wxString();
    const wxLongLong_t modifiedAt = HttpDateSeconds(modified);
    const wxLongLong_t repliedAt = HttpDateSeconds(date);
    // HttpDateSeconds gives -1 for a missing or unreadable date, and then the modification time is
    // kept. A time later than the reply's own gives a negative difference and is dropped too.
    if (modifiedAt >= 0 && repliedAt >= 0 && repliedAt - modifiedAt < 60)
        return wxString();
    return "Last-Modified " + modified;
}

wxLongLong_t mHttpFields::HttpDateSeconds(const wxString &value) {
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const wxString text = value.Strip(wxString::both);
    // "Www, DD Mmm YYYY HH:MM:SS GMT"
    if (text.length() != 29 || text[3] != ',' || text[4] != ' ' || text[7] != ' ' || text[11] != ' ' ||
        text[16] != ' ' || text[19] != ':' || text[22] != ':' || text.Mid(25) != " GMT")
        return -1;
    int month = -1;
    for (int m = 0; m < 12; ++m)
        if (text.Mid(8, 3) == months[m])
            month = m + 1;
    wxLongLong_t day, year, hour, minute, second;
    size_t pos;
    // TakeNumber stops at the separators checked above, so ending exactly at at + digits proves
    // that the whole field was digits.
    const auto number = [&](size_t at, size_t digits, wxLongLong_t *out) {
        pos = at;
        return TakeNumber(text, &pos, out) && pos == at + digits;
    };
    if (month < 0 || !number(5, 2, &day) || !number(12, 4, &year) || !number(17, 2, &hour) ||
        !number(20, 2, &minute) || !number(23, 2, &second) || day < 1 || day > 31 || hour > 23 ||
        minute > 59 || second > 60)
        return -1;
    // Days since 1970 of the civil date (the proleptic Gregorian calendar).
    const wxLongLong_t y = month <= 2 ? year - 1 : year;
    // Years are counted from March, which puts the leap day last: January and February belong to
    // the year before. For 06 Nov 1994, era is 4, yearOfEra 394, dayOfYear 245 + 5 = 250 and
    // dayOfEra 144155. That makes 584388 + 144155 - 719468 = 9075 days, and with 08:49:37 the
    // result is 784111777.
    const wxLongLong_t era = y / 400;
    const wxLongLong_t yearOfEra = y - era * 400;
    const wxLongLong_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const wxLongLong_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const wxLongLong_t days = era * 146097 + dayOfEra - 719468;
    return days * 86400 + hour * 3600 + minute * 60 + second;
}

bool mHttpFields::ValidatorsDiffer(const wxString &a, const wxString &b) {
    // The word before the first blank is the kind. An ETag and a Last-Modified cannot be compared,
    // so such a pair counts as not different.
    if (a.empty() || b.empty() || a.BeforeFirst(' ') != b.BeforeFirst(' '))
        return false;
    return a != b;
}

wxLongLong_t mHttpFields::ParseLength(const wxString &value) {
    const wxString text = value.Strip(wxString::both);
    size_t pos = 0;
    wxLongLong_t length;
    // Anything after the digits spoils the value: "12, 12" gives -1, as does an empty field.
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
    // Only the last coding matters, so "gzip, chunked" counts as chunked.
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
            // With a single quotation mark, rfind finds the opening one at 0, and last - 1 would
            // wrap around to a huge length.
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
    // The slash is added so that it is replaced on every platform, whatever wxWidgets lists there.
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
    // "//" must be tested before "/", which it also begins with; otherwise a host would be taken
    // for a path.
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
