#ifndef TARNVALE_APP_MLANGUAGES_H
#define TARNVALE_APP_MLANGUAGES_H

#include <wx/intl.h>

// The user-interface languages of the Language menu. Stored codes (the key
// "language") keep the numbers of the toolkit release the program was first
// written for; the current toolkit numbers its languages differently, so a
// stored code is mapped here at every toolkit call. Pure; any thread.
struct mLanguageEntry {
    int storedCode;       // as in the configuration file
    wxLanguage language;  // the toolkit's language
    const char *menuName; // the Language menu item
};

class mLanguages {
public:
    mLanguages() = delete;

    // The fifteen entries, the system default first.
    static const mLanguageEntry *Table(int *count);

    // The toolkit language of a stored code; wxLANGUAGE_UNKNOWN for a code
    // that no entry has.
    static wxLanguage ToToolkit(int storedCode);

    // The entry whose menu item has this resource id, null for none.
    static const mLanguageEntry *ByMenuId(int id);
};

#endif
