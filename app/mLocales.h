#ifndef TARNVALE_APP_MLOCALES_H
#define TARNVALE_APP_MLOCALES_H

#include <wx/intl.h>
#include <wx/translation.h>

#include <memory>
#include <string>
#include <vector>

// The locales and message catalogues of the language switches. Part threads
// translate their log texts at any moment, and a translated text refers into
// the catalogues it came from, so no locale made here is deleted before the
// program ends: each switch makes a new one (with its catalogues; a few
// hundred kilobytes) and keeps the old ones. Destroy the object only once
// no part thread runs.
//
// GUI thread only; the published catalogue set is read from any thread.
class mLocales {
public:
    // `lookupDirectories`: where the catalogues are looked for, one
    // subdirectory per language.
    explicit mLocales(const wxArrayString &lookupDirectories);
    ~mLocales();

    mLocales(const mLocales &) = delete;
    mLocales &operator=(const mLocales &) = delete;

    // Makes the locale of a stored language code current, with the
    // toolkit's catalogue and "tarnvale". False when the system lacks the
    // language (or the code is in no row of the table): the texts are then
    // shown untranslated and the process locale is the one from before the
    // first switch.
    bool Install(int storedCode);

    // The error text for a language the system lacks, in the current
    // language.
    static wxString UnsupportedText(int storedCode);

    // How many locales are kept.
    size_t Locales() const { return locales.size(); }

private:
    std::string initialLocale; // the process locale before the first switch
    std::vector<std::unique_ptr<wxLocale>> locales; // oldest first
};

#endif
