#include "model/MyUtilFunctions.h"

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
