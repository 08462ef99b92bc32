#ifndef TARNVALE_MODEL_MDOWNLOADLIST_H
#define TARNVALE_MODEL_MDOWNLOADLIST_H

#include "model/mDownloadFile.h"

#include <wx/list.h>

#include <atomic>
#include <mutex>

WX_DECLARE_LIST(mDownloadFile, mDownloadListType);

// The application's ordered list of unfinished downloads, sorted by index
// (also the row order of the in-progress list). It owns its records once
// the holder has called DeleteContents(true).
//
// Threads: the GUI thread performs every operation; part threads call only
// ChangeName and GetNumberofActiveDownloads. Everything that changes the
// list's shape or walks it for a name holds listLock, so a part thread's
// rename never sees a half-changed list; the GUI thread, the only one that
// changes the shape, may walk it with the toolkit's list operations freely.
class mDownloadList : public mDownloadListType {
public:
    mDownloadList();
    ~mDownloadList();

    // Creates a stopped record named after the first URL's file name (with
    // the metalink index in front when it is 1 or more), marked for writing;
    // takes the URL list over. Parts are clamped to 1..MAX_PARTS and the
    // name passes the name rule. Directories are taken as texts whole.
    mDownloadFile *NewDownloadRegister(mUrlList *list, const wxString &destination,
                                       const wxString &partDirectory, int metalinkIndex, int parts,
                                       const wxString &user, const wxString &password,
                                       const wxString &reference, const wxString &comments,
                                       const wxString &command, int scheduled, int bandwidth,
                                       int onTop);

    // First record whose name equals `name` without regard to letter case.
    mDownloadFile *FindDownloadFile(const wxString &name) const;

    void ChangePosition(mDownloadFile *a, mDownloadFile *b);

    // Renames to the first free name of newName, 2-newName, 3-newName ...
    // (after the name rule); deletes the old stored group. The record's part
    // files in its part-file directory follow the new name (replacing stale
    // files of that name), so a resumed download keeps its bytes; pass
    // movePartFiles false when the files belong to the old name's file (a
    // metalink document fetched again before its file). Any thread; blocks
    // on the configuration lock and the disk.
    void ChangeName(mDownloadFile *record, const wxString &newName, int depth = 0,
                    bool movePartFiles = true);

    // The properties edit; the destination gets a trailing separator.
    void ChangeDownload(mDownloadFile *record, mUrlList *list, const wxString &destination,
                        const wxString &user, const wxString &password, const wxString &reference,
                        const wxString &comments, const wxString &command, int bandwidth);

    // Unlinks and deletes the record; its part threads must have ended.
    void RemoveDownloadRegister(mDownloadFile *record);

    int GetNumberofActiveDownloads() const; // at least 1; any thread
    void SetNumberofActiveDownloads(int count) { numberOfActiveDownloads = count; }

    void RecreateIndex();

    // Start-up only, on the empty list: one record per stored group.
    void LoadDownloadListFromDisk();

    static int ListCompareByIndex(const mDownloadFile **first, const mDownloadFile **second);

private:
    void SortByIndex();

    std::atomic<int> numberOfActiveDownloads{0};
    mutable std::recursive_mutex listLock;
};

// The file of one part of a download: in `directory` (with a "/" added when
// it has none), "." + name + ".tarnvale" + the part number in plain decimal.
wxString mPartFilePath(const wxString &directory, const wxString &name, int part);

#endif
