#include "model/MyUtilFunctions.h"

#include <wx/filename.h>

#include <cstdint>
#include <iomanip>
#include <locale>
#include <sstream>

wxString MyUtilFunctions::int2wxstr(long value, int width) {
    // "%0<width>ld": zeros go after the sign, so the sign counts toward the width.
    return wxString::Format("%0*ld", width, value);
}

wxLongLong_t MyUtilFunctions::wxstrtolonglong(const wxString &text) {
    wxString trimmed = text;
    trimmed.Trim(true).Trim(false);
    if (trimmed.empty())
        return 0;
    const bool negative = trimmed[0] == '-';
    // Unsigned arithmetic: overflow wraps without undefined behaviour.
    unsigned long long value = 0;
    for (wxUniChar c : trimmed) {
        if (c >= '0' && c <= '9')
            value = value * 10 + static_cast<unsigned>(c.GetValue() - '0');
    }
    if (negative)
        value = 0 - value;
    return static_cast<wxLongLong_t>(value);
}

double MyUtilFunctions::wxlonglongtodouble(wxLongLong_t value) {
    const auto bits = static_cast<unsigned long long>(value);
    const auto high = static_cast<int32_t>(static_cast<uint32_t>(bits >> 32));
    const auto low = static_cast<uint32_t>(bits);
    return static_cast<double>(high) * 4294967296.0 + static_cast<double>(low);
}

namespace {

// Seconds as "1h 2m 3s" or "2m 3s"; hours are not folded into days.
wxString FormatSeconds(wxLongLong_t seconds) {
    const wxLongLong_t hours = seconds / 3600;
    const wxLongLong_t rest = seconds - hours * 3600;
    const wxLongLong_t minutes = rest / 60;
    const wxLongLong_t secs = rest - minutes * 60;
    if (hours != 0)
        return wxString::Format("%" wxLongLongFmtSpec "dh %" wxLongLongFmtSpec "dm %" wxLongLongFmtSpec "ds",
                                hours, minutes, secs);
    return wxString::Format("%" wxLongLongFmtSpec "dm %" wxLongLongFmtSpec "ds", minutes, secs);
}

// One decimal in the C locale's notation, whatever LC_NUMERIC says: the
// texts go to the clipboard and the logs as well as to the lists.
// (wxString::FromCDouble follows LC_NUMERIC here; a classic-locale stream
// does not.)
wxString OneDecimal(double value, const char *unit) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << std::fixed << std::setprecision(1) << value << ' ' << unit;
    return wxString::FromAscii(text.str().c_str());
}

wxString FormatBytes(wxLongLong_t bytes, const char *megaUnit) {
    if (bytes < 1024)
        return "0.0 kB";
    const double count = MyUtilFunctions::wxlonglongtodouble(bytes);
    if (bytes < 1048576)
        return OneDecimal(count * 0.0009765625, "kB");
    return OneDecimal(count * 9.5367431640625e-07, megaUnit);
}

} // namespace

wxString MyUtilFunctions::TimeString(wxLongLong_t milliseconds) {
    // Kept in 64 bits: a remaining time of decades must not wrap into a
    // negative text.
    return FormatSeconds(milliseconds / 1000);
}

wxString MyUtilFunctions::TimeString(int milliseconds) {
    return FormatSeconds(milliseconds / 1000);
}

wxString MyUtilFunctions::ByteString(wxLongLong_t bytes) {
    return FormatBytes(bytes, "MB");
}

wxString MyUtilFunctions::ByteString(long bytes) {
    return FormatBytes(bytes, "mB");
}

wxString MyUtilFunctions::str2wxstr(const char *bytes) {
    if (bytes == nullptr)
        return wxString();
    // Latin-1: exactly one character per byte, so positions found in the
    // text are byte offsets into the buffer.
    return wxString::From8BitData(bytes);
}

wxString MyUtilFunctions::str2wxstr(char byte) {
    return wxString::From8BitData(&byte, 1);
}

wxString MyUtilFunctions::GetLine(wxString text, int n) {
    size_t end = text.find('\n');
    if (end == 0) {
        text.erase(0, 1);
        end = text.find('\n');
    }
    for (int line = 1; line < n && end != wxString::npos; ++line) {
        text.erase(0, end + 1);
        end = text.find('\n');
    }
    if (end == wxString::npos)
        return text;
    // Drop the carriage return in front of the line feed.
    return text.substr(0, end == 0 ? 0 : end - 1);
}

wxString MyUtilFunctions::GenerateAuthString(const wxString &user, const wxString &password) {
    static const char base64[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const wxString joined = user + ":" + password;
    std::string bytes;
    bytes.reserve(joined.length());
    for (wxUniChar c : joined)
        bytes += static_cast<char>(c.GetValue() & 0xFF);

    wxString encoded = "Basic ";
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t group = (static_cast<unsigned char>(bytes[i]) << 16) |
                               (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                               static_cast<unsigned char>(bytes[i + 2]);
        encoded += base64[(group >> 18) & 0x3F];
        encoded += base64[(group >> 12) & 0x3F];
        encoded += base64[(group >> 6) & 0x3F];
        encoded += base64[group & 0x3F];
    }
    const size_t left = bytes.size() - i;
    if (left == 1) {
        const uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
        encoded += base64[(group >> 18) & 0x3F];
        encoded += base64[(group >> 12) & 0x3F];
        encoded += "==";
    } else if (left == 2) {
        const uint32_t group = (static_cast<unsigned char>(bytes[i]) << 16) |
                               (static_cast<unsigned char>(bytes[i + 1]) << 8);
        encoded += base64[(group >> 18) & 0x3F];
        encoded += base64[(group >> 12) & 0x3F];
        encoded += base64[(group >> 6) & 0x3F];
        encoded += "=";
    }
    return encoded;
}

wxString MyUtilFunctions::SafeFileName(const wxString &name) {
    if (name.empty() || name == "." || name == "..")
        return "download";
    wxString safe;
    safe.reserve(name.length());
    for (wxUniChar c : name) {
        const wxUint32 code = c.GetValue();
        if (c == '/' || c == '\\' || code < 0x20 || code == 0x7F)
            safe += '_';
        else
            safe += c;
    }
    return safe;
}

namespace {

size_t Utf8Length(const wxString &text) { return text.utf8_string().size(); }

// The longest head of `text` of at most `bytes` UTF-8 bytes.
wxString Utf8Head(const wxString &text, size_t bytes) {
    wxString head;
    size_t used = 0;
    for (wxUniChar c : text) {
        const size_t size = Utf8Length(wxString(c));
        if (used + size > bytes)
            break;
        head += c;
        used += size;
    }
    return head;
}

} // namespace

wxString MyUtilFunctions::OutsideFileName(const wxString &name, const wxString &fallback) {
    wxString last = name.AfterLast('/').AfterLast('\\');
    size_t skip = 0;
    while (skip < last.length() && (last[skip] == '.' || last[skip] == ' ' || last[skip] == '\t'))
        ++skip;
    last.erase(0, skip);

    const wxString forbidden = wxFileName::GetForbiddenChars();
    wxString clean;
    clean.reserve(last.length());
    for (wxUniChar c : last) {
        const wxUint32 code = c.GetValue();
        clean += forbidden.find(c) != wxString::npos || code < 0x20 || code == 0x7F ? wxUniChar('_') : c;
    }
    if (clean.empty())
        return fallback;
    if (Utf8Length(clean) <= MAX_OUTSIDE_NAME_BYTES)
        return clean;
    // Too long: cut the stem, so that the type the extension tells survives.
    const size_t dot = clean.rfind('.');
    const wxString extension = dot != wxString::npos && Utf8Length(clean.Mid(dot)) <= 16 ? clean.Mid(dot) : "";
    return Utf8Head(clean.Left(clean.length() - extension.length()),
                    MAX_OUTSIDE_NAME_BYTES - Utf8Length(extension)) + extension;
}
