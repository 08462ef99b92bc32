/*
 * Maps stored language codes and Language menu items to toolkit languages through one constant
 * table. Both lookups scan it from the top and return the first match, so codes and menu names
 * must stay unique. A new language needs a row here and an entry in the main window's event table.
 */
#include "app/mLanguages.h"

#include <wx/xrc/xmlres.h>

namespace {

// In the order of the Language menu.
const mLanguageEntry table[] = {
    {0, wxLANGUAGE_DEFAULT, "menulang_default"},
    {56, wxLANGUAGE_ENGLISH_UK, "menulang_ent"},
    {78, wxLANGUAGE_FRENCH_FRANCE, "menulang_fr"},
    {150, wxLANGUAGE_PORTUGUESE_PORTUGAL, "menulang_pt"},
    {151, wxLANGUAGE_PORTUGUESE_BRAZILIAN, "menulang_ptbr"},
    {87, wxLANGUAGE_GERMAN_GERMANY, "menulang_de"},
    {54, wxLANGUAGE_DUTCH_NETHERLANDS, "menulang_nl"},
    {175, wxLANGUAGE_SPANISH_SPAIN, "menulang_es"},
    {52, wxLANGUAGE_CZECH_CZECHIA, "menulang_cs"},
    {156, wxLANGUAGE_RUSSIAN_RUSSIA, "menulang_ru"},
    {100, wxLANGUAGE_HUNGARIAN_HUNGARY, "menulang_hu"},
    {102, wxLANGUAGE_INDONESIAN_INDONESIA, "menulang_id"},
    {25, wxLANGUAGE_ARMENIAN, "menulang_hy"},
    {149, wxLANGUAGE_POLISH_POLAND, "menulang_pl"},
    {210, wxLANGUAGE_TURKISH_TURKEY, "menulang_tr"},
};

} // namespace

const mLanguageEntry *mLanguages::Table(int *count) {
    *count = static_cast<int>(sizeof table / sizeof table[0]);
    return table;
}

wxLanguage mLanguages::ToToolkit(int storedCode) {
    for (const mLanguageEntry &entry : table)
        if (entry.storedCode == storedCode)
            return entry.language;
    return wxLANGUAGE_UNKNOWN;
}

// The ids behind XRCID are handed out at run time, so rows hold names and each is converted while
// searching.
const mLanguageEntry *mLanguages::ByMenuId(int id) {
    for (const mLanguageEntry &entry : table)
        if (XRCID(entry.menuName) == id)
            return &entry;
    return nullptr;
}
