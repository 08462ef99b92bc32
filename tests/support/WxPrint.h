#ifndef TARNVALE_TESTS_SUPPORT_WXPRINT_H
#define TARNVALE_TESTS_SUPPORT_WXPRINT_H

#include <wx/arrstr.h>
#include <wx/string.h>

#include <ostream>

// Failed expectations show texts, not arrays of character codes.
inline void PrintTo(const wxString &text, std::ostream *out) { *out << '"' << text.utf8_str().data() << '"'; }

inline void PrintTo(const wxArrayString &texts, std::ostream *out) {
    *out << '{';
    for (size_t i = 0; i < texts.size(); ++i)
        *out << (i ? ", \"" : "\"") << texts[i].utf8_str().data() << '"';
    *out << '}';
}

#endif
