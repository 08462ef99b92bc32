#ifndef TARNVALE_TESTS_APP_LANGUAGESUPPORT_H
#define TARNVALE_TESTS_APP_LANGUAGESUPPORT_H

#include <wx/arrstr.h>

// Makes the German and the British English system locales available to
// this process (localedef into a directory of its own that LOCPATH names),
// once: the machine needs no locale generated. False when localedef fails.
bool TestLocalesAvailable();

// Where the tests find the compiled catalogues: the build's own.
wxArrayString TestCatalogueDirectories();

#endif
