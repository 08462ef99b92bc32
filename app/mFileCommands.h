#ifndef TARNVALE_APP_MFILECOMMANDS_H
#define TARNVALE_APP_MFILECOMMANDS_H

#include <wx/arrstr.h>
#include <wx/string.h>

// The file work of the commands on downloads, apart from the windows: where
// a finished download's file lies, whether two directories are one, copying
// a file into place without losing it, and the entries of a zip archive that is still
// being fetched. Stored values may have been edited by hand or imported:
// nothing here lets them reach outside the directory they name. Any thread;
// each call blocks on the disk while it reads or copies. The toolkit's own
// error messages are kept quiet; the results say what happened.
class mFileCommands {
public:
    mFileCommands() = delete;

    // A directory text with a trailing "/" ("/" for an empty text).
    static wxString WithSeparator(const wxString &directory);

    // The file of a finished download, or "" when the stored values could
    // point outside its directory: no destination or a relative one, or a
    // name that is empty, "." or "..", or holds "/" or "\".
    static wxString FinishedFilePath(const wxString &destination, const wxString &name);

    // Whether two directories are one: by device and inode when both exist,
    // else by their absolute paths with "." and ".." resolved. So "/a/b",
    // "/a/b/", "/a/./b" and a symbolic link to it are all the same.
    static bool SameDirectory(const wxString &first, const wxString &second);

    enum CopyResult {
        COPIED,     // the whole file is at the target
        NOT_COPIED, // the copy failed: no target written, the source untouched
        SAME_FILE   // source and target are one file: nothing done
    };
    // The first half of a move: the file is copied under a temporary name
    // beside the target and renamed into place (replacing a file of that
    // name) only when the copy is complete. The source is left to the
    // caller, to delete once the new place is recorded.
    static CopyResult CopyInto(const wxString &source, const wxString &target);

    // The names of the entries of a zip archive, read from the local
    // headers at its start (a partial archive has no directory at its end
    // yet) without inflating anything, directory names ending in "/",
    // sorted by character code. `complete` tells whether the walk reached
    // the archive's directory, i.e. whether every entry is listed; it stops
    // early at the end of the data that has arrived and at an entry whose
    // size is written only after its data. False when no entry is listed.
    static bool ZipEntryNames(const wxString &path, wxArrayString *names, bool *complete);
};

#endif
