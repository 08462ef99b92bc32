#include "app/mLocales.h"

#include "app/mLanguages.h"

#include <wx/log.h>

#include <clocale>

mLocales::mLocales(const wxArrayString &lookupDirectories) {
    const char *current = std::setlocale(LC_ALL, nullptr);
    initialLocale = current ? current : "C";
    for (const wxString &directory : lookupDirectories)
        wxFileTranslationsLoader::AddCatalogLookupPathPrefix(directory);
}

mLocales::~mLocales() {
    // Newest first: each locale gives back the state from before it.
    while (!locales.empty())
        locales.pop_back();
}

wxString mLocales::UnsupportedText(int storedCode) {
    const wxLanguage language = mLanguages::ToToolkit(storedCode);
    const wxString name = language == wxLANGUAGE_UNKNOWN ? wxString::Format("%d", storedCode)
                                                         : wxLocale::GetLanguageName(language);
    return _("Cannot set locale to") + " '" + name + "'.\n" + _("This language is not supported by your system.");
}

bool mLocales::Install(int storedCode) {
    const wxLanguage language = mLanguages::ToToolkit(storedCode);
    const bool supported = language != wxLANGUAGE_UNKNOWN &&
                           (language == wxLANGUAGE_DEFAULT || wxLocale::IsAvailable(language));
    if (!supported) {
        // Texts as written, and the process locale from before any switch.
        // The catalogues go out of use, not away: the toolkit does not own
        // a locale's catalogues.
        wxTranslations::Set(nullptr);
        std::setlocale(LC_ALL, initialLocale.c_str());
        return false;
    }
    auto locale = std::make_unique<wxLocale>();
    {
        wxLogNull quiet; // a language without a catalogue of its own stays English
        locale->Init(language, wxLOCALE_LOAD_DEFAULT);
        locale->AddCatalog("tarnvale");
    }
    locales.push_back(std::move(locale));
    return true;
}
