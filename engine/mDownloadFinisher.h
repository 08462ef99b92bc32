#ifndef TARNVALE_ENGINE_MDOWNLOADFINISHER_H
#define TARNVALE_ENGINE_MDOWNLOADFINISHER_H

#include <wx/file.h>
#include <wx/longlong.h>
#include <wx/string.h>

class mClock;
class mGrowingFileDigest;
class mDownloadFile;
class mPart;

// Part 0's finishing of a download whose range it has completed: waits for
// the other parts, joins the part files into the destination file (renaming
// the download when a file of its name is there already), computes the MD5
// digest and compares it with a metalink document's. It never marks the
// record finished (the attempt loop does, after the follow-ups).
// Everything is logged in part 0's message log.
//
// Threads: part 0's worker thread; blocks on the disk and in the 500 ms
// polls of the wait.
class mDownloadFinisher {
public:
    explicit mDownloadFinisher(mPart &part);

    // 1 found stopped (nothing changed), 0 joined and verified, -1 failed
    // (abortDownload set; the part files are kept for a later start).
    int FinishDownload();

    // Joins the part files into the destination file, whose path it returns
    // in destinationPath (after any rename). Checks before it moves
    // anything: every part file must hold exactly its part's bytes. The file
    // is joined under a hidden name in the destination directory and
    // renamed into place once complete and flushed to the disk; only then
    // are the part files deleted. With `digest`, the joined file's MD5 is
    // computed as it grows and while it is flushed ("Checking MD5..." logged
    // and the exposed name set for the last of it; the caller unsets it).
    // False: nothing is lost, the download can be resumed.
    bool JoinFiles(wxString *destinationPath, wxString *digest = nullptr);

    // "." + name + JOINING_EXT in the destination: the file while it is joined.
    wxString JoiningPath() const;
    static constexpr const char *JOINING_EXT = ".tarnvale-joining";

    // Returns once parts 1 .. n-1 have ended (at least 500 ms for two or more
    // parts), or, with stopWhenStopped, once the download is stopped.
    static void WaitUntilAllFinished(mDownloadFile &record, mClock &clock, bool stopWhenStopped);

    // Bytes copied per block of the join where the kernel cannot copy
    // between the files itself.
    static const size_t JOIN_BLOCK = 614400;

private:
    bool CheckPartFiles(int parts);
    bool EnoughSpace(int parts);
    bool FreeDestinationName();
    bool AppendPart(wxFile &destination, const wxString &path, wxLongLong_t size);
    // Copies the rest of `in` to `out` in the kernel: 1 done, 0 not possible
    // between these files (nothing copied), -1 failed.
    static int CopyInKernel(wxFile &in, wxFile &out, wxLongLong_t *copied);
    bool CopyThroughBuffer(wxFile &in, wxFile &out, const wxString &name, wxLongLong_t *copied);
    // fsync of the joined file; with a digest under way, its result too.
    bool FlushAndDigest(wxFile &out, mGrowingFileDigest *growing, wxString *digest);
    void RollBack(const wxString &joiningPath);
    // rename() that never replaces a file that appeared at `to` meanwhile.
    static bool RenameWithoutReplacing(const wxString &from, const wxString &to);

    mPart &part;
};

#endif
