/*
 * Compiles two system locales into a per-process directory under /tmp, points LOCPATH at it, and
 * removes the directory when static objects are destroyed at exit.
 */
#include "LanguageSupport.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <cstdlib>
#include <unistd.h>

namespace {

struct LocaleDirectory {
    wxString path;
    bool made = false;
    ~LocaleDirectory() {
        if (!path.empty())
            wxFileName::Rmdir(path, wxPATH_RMDIR_RECURSIVE);
    }
};

} // namespace

bool TestLocalesAvailable() {
    static LocaleDirectory directory;
    // A non-empty path means an earlier call has run, so a failed attempt is remembered too and
    // not repeated.
    if (!directory.path.empty())
        return directory.made;
    directory.path = wxString::Format("/tmp/tarnvale-locales-%ld", static_cast<long>(getpid()));
    wxMkdir(directory.path, 0700);
    directory.made = true;
    for (const char *name : {"de_DE", "en_GB"}) {
        wxArrayString output, errors;
        // Exit status 1 only reports warnings about the locale's sources.
        const wxString target = directory.path + "/" + name + ".UTF-8";
        wxExecute(wxString("localedef -i ") + name + " -f UTF-8 " + target, output, errors, wxEXEC_SYNC);
        // Success is read from the directory's presence, not from the exit status; one missing
        // locale makes the result false.
        directory.made = directory.made && wxDirExists(target);
    }
    if (directory.made)
        setenv("LOCPATH", directory.path.utf8_str(), 1);
    return directory.made;
}

wxArrayString TestCatalogueDirectories() {
    wxArrayString directories;
    directories.Add(TARNVALE_LANGUAGES_DIR);
    return directories;
}
