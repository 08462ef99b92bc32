#ifndef TARNVALE_MODEL_MCONFIGURATION_H
#define TARNVALE_MODEL_MCONFIGURATION_H

#include <wx/fileconf.h>
#include <wx/string.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class mStagedFile;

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
// and creates the file with mode 0600: it holds credentials. The file is
// read in whatever encoding it was written in and written back in UTF-8,
// through a symbolic link in its place; a file with lines that cannot be
// read is copied to "<file>.unreadable" first, and something other than a
// regular file in its place is never written.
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

    // Deletes the group at `path` (absolute) and the keyring items that its
    // values name.
    void DeleteGroupAndSecrets(const wxString &path);

    // The local file every access opens.
    static wxString LocalFilePath();
    // The file a write of the local file goes to: a link's target when a
    // symbolic link stands in its place (the link is kept).
    static wxString WrittenFilePath();

    // Gives back the parse of the file that is kept between accesses (which
    // keeps a burst of them, such as the start-up's, from parsing the file
    // each time); the next access parses it again. Takes the lock.
    static void ForgetParsedCopy();

    // The start's settings while a worker loads the whole file: reads of the
    // settings group on the GUI thread come from a parse of that group's
    // lines alone (the same parser, the file as it is now), until
    // DropSettingsSnapshot() or the first write through these helpers.
    // False, and no snapshot, when the file's groups are not plain enough to
    // tell that group's lines apart for certain (or another file adds to
    // it): those reads then wait for the whole parse, as any access does.
    static bool TakeSettingsSnapshot();
    static void DropSettingsSnapshot();

    // Whole-file transfers (export and import).
    //
    // Copies the local file (read under the lock) to `target` through a
    // staged file (mStagedFile): on any failure (no local file, a short
    // write) false, and `target` is as it was.
    static bool CopyLocalFileTo(const wxString &target);
    // The most an imported file may hold: room for tens of thousands of
    // downloads, and little enough to check and parse at once.
    static constexpr size_t MAX_IMPORT_BYTES = 64 * 1024 * 1024;
    // Whether `bytes` read as a configuration file of this program, judged
    // by their lines without a parse: text (no NUL byte; UTF-8, or UTF-16
    // or UTF-32 with a byte-order mark) with a line that opens the settings
    // group or a group of downloads.
    static bool IsConfigurationText(const std::string &bytes);
    // Under the lock, renames `staged` (written beside LocalFilePath())
    // over the local file, drops the kept parse of the old one, and seals
    // the new one: no later access of this process opens it; each works on
    // an empty configuration that is never written (the program ends after
    // an import). False, with the local file as it was, when the rename
    // fails.
    static bool ReplaceLocalFile(mStagedFile &staged);
    // True once an import has put its file in place of the local file.
    static bool IsSealed();

private:
    // The first lock of the program's order: taken before the download
    // list's lock and before any record's own mutex, never after them.
    static std::recursive_mutex &Lock();

    std::unique_lock<std::recursive_mutex> guard;
    std::unique_ptr<wxFileConfig> config;
    bool writable = true; // false: something other than a file is in the way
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

// Secrets (download passwords, passwords in addresses, the proxy
// authorization value) live in the desktop's keyring (mSecretStore): the
// file holds "{TVK1}" and the key of the keyring's item. Without a keyring
// they are stored in protected form, "{TV1}" and Base64: not in plain sight,
// though no protection from a reader who knows the form. Both are marked,
// so a plain value from an older file is still recognised and read as it
// stands, and every form is read whatever the keyring does now.
//
// mProtectSecret takes the value stored under the same key before, if any:
// a keyring item it names is used again (nothing is asked of the keyring
// when it holds that secret already), and an empty secret forgets it.
// A reference the keyring cannot resolve is read as it stands and stored
// again unchanged, so a keyring that is away for one run loses nothing.
// Both may block for a round trip to the keyring, bounded and without its
// unlock prompt; its lock is the innermost (mSecretStore), so any of the
// program's locks may be held meanwhile.
wxString mProtectSecret(const wxString &plain, const wxString &previous = wxString());
wxString mUnprotectSecret(const wxString &stored);
// For a worker about to use a value that mUnprotectSecret gave: one that is
// still a reference is looked up again, the keyring's unlock prompt allowed
// (mSecretStore::LookupUnlocking: no lock may be held); false when the
// keyring does not give its secret. Any other value is the secret itself.
bool mResolveSecret(const wxString &value, wxString *plain, const std::function<bool()> &stopped);
// Removes the keyring item a stored value names, if it names one.
void mForgetSecret(const wxString &stored);
// Whether a value that mUnprotectSecret gave is still a keyring reference.
bool mIsSecretReference(const wxString &value);

#endif
