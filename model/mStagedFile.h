#ifndef TARNVALE_MODEL_MSTAGEDFILE_H
#define TARNVALE_MODEL_MSTAGEDFILE_H

#include <wx/string.h>

#include <string>

// A file written in full under a temporary name beside its target, then
// renamed over it: a reader of the target sees the old bytes or the new,
// never a part, and a failed write leaves the target as it was. The
// temporary name is new and made exclusively (mode 0600), so nothing that
// another user put beside the target (a link, a FIFO, a file) is opened,
// followed or truncated; the rename replaces a link at the target itself,
// never what it points to. Any thread; the calls block on the disk.
class mStagedFile {
public:
    mStagedFile() = default;
    ~mStagedFile(); // removes a temporary file that was not put in place
    mStagedFile(const mStagedFile &) = delete;
    mStagedFile &operator=(const mStagedFile &) = delete;

    // Writes `bytes` beside `target` and flushes them to the disk. False,
    // with no temporary file left, when anything fails (a full disk).
    bool Write(const wxString &target, const std::string &bytes);
    // Renames the written file over the target. False, with the target as
    // it was and no temporary file left, when it fails or nothing was
    // written.
    bool Commit();

private:
    void Discard();

    wxString target;
    wxString temporary; // "" when there is none
};

#endif
