#ifndef TARNVALE_MODEL_MCONFIGURATION_H
#define TARNVALE_MODEL_MCONFIGURATION_H

#include <wx/fileconf.h>
#include <wx/string.h>

#include <memory>
#include <mutex>
#include <string>

// Operation codes of the "config" helpers.
enum { CONFIG_READ = 4, CONFIG_WRITE = 5 };

// One access to the user's configuration file ($HOME/.Tarnvale). Every
// access, from whichever thread, holds the one configuration lock from
// opening the file to writing it back, so a rename on a part thread and a
// setting stored by the GUI never interleave. Construction blocks while
// another access is open; keep accesses short and never hold one across a
// modal dialog or a yield.
//
// Every instance has environment expansion off ("$" in a value round-trips)
// and creates the file with mode 0600: it holds credentials.
class mConfiguration {
public:
    mConfiguration();
    ~mConfiguration(); // writes the file back when it changed, then unlocks

    mConfiguration(const mConfiguration &) = delete;
    mConfiguration &operator=(const mConfiguration &) = delete;

    wxFileConfig &File() { return *config; }
    wxFileConfig *operator->() { return config.get(); }

    // Reads a stored text; false when the key is missing.
    bool ReadText(const wxString &key, wxString *value);

    // The helpers of the group "config", one value per call, each opening
    // and closing the file. Any operation other than CONFIG_WRITE reads, and
    // a read keeps `value` when the key is missing.
    //  - text: the text as stored;
    //  - integer: a stored text that is a complete decimal number within the
    //    range of int, else `value`;
    //  - long: stored as decimal text, read back by its leading decimal
    //    number (0 when it has none; overflow gives the nearest limit).
    static wxString Configurations(int operation, const wxString &key, const wxString &value);
    static int Configurations(int operation, const wxString &key, int value);
    static long Configurations(int operation, const wxString &key, long value);

    // The local file every access opens.
    static wxString LocalFilePath();

    // Whole-file transfers (export and import), each under the lock.
    //
    // Copies the local file to `target` through a temporary file beside it
    // that is renamed over it: on any failure (no local file, a short write)
    // false, and `target` is as it was.
    static bool CopyLocalFileTo(const wxString &target);
    // Whether `bytes` read as a configuration file of this program: they
    // hold the settings group or a group of downloads.
    static bool IsConfigurationText(const std::string &bytes);
    // Puts `bytes` in place of the local file the same way, drops the kept
    // parse of the old one, and seals the new one: no later access of this
    // process writes to it (the program ends after an import). False, with
    // the local file as it was, when the copy fails.
    static bool ReplaceLocalFile(const std::string &bytes);

private:
    static std::recursive_mutex &Lock();

    std::unique_lock<std::recursive_mutex> guard;
    std::unique_ptr<wxFileConfig> config;
};

// A whole file's bytes; false (quietly) when it cannot be read to its end.
bool mReadFileBytes(const wxString &path, std::string *bytes);

// Number parsing for hand-edited values: true when `text` (trailing blanks
// removed, leading blanks and a sign allowed) is a complete decimal number
// that fits the type.
bool mParseInt(const wxString &text, int *value);
bool mParseLong(const wxString &text, long *value);
// Leading decimal number of a text as strtol reads it (0 without digits,
// nearest limit on overflow).
long mLeadingLong(const wxString &text);

// Secrets (download passwords, the proxy authorization value) are stored in
// protected form: not plain text, marked so a plain value from an older file
// is still recognised and read as it stands.
wxString mProtectSecret(const wxString &plain);
wxString mUnprotectSecret(const wxString &stored);

#endif
