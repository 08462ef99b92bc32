#ifndef TARNVALE_MODEL_MDOWNLOADFILE_H
#define TARNVALE_MODEL_MDOWNLOADFILE_H

#include "model/mConstants.h"
#include "model/mMetalinkData.h"
#include "model/mUrlName.h"

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/longlong.h>
#include <wx/string.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class mConfiguration;
class mDownloadList;

// One download: what to fetch, where to put it, how far it has come, how it
// is split, and the marks by which the main window, the part threads and
// the configuration file hand it to one another.
//
// Thread safety, the one rule: the record is shared by the GUI thread and up
// to 32 part threads. Every number and mark below is a std::atomic and may be
// read and written directly from any thread; every text, date, the URL list
// and the metalink data sit behind the record's own mutex and are reached
// only through the operations, which copy in and out under it. No operation
// blocks for longer than a copy.
class mDownloadFile {
public:
    mDownloadFile();
    ~mDownloadFile();
    mDownloadFile(const mDownloadFile &) = delete;
    mDownloadFile &operator=(const mDownloadFile &) = delete;

    // Transfer state, written by the part threads and the main window's row
    // update. Each part thread writes only its own slots.
    std::atomic<wxLongLong_t> timePassed{0};    // ms transferring (speed master)
    std::atomic<wxLongLong_t> timeRemaining{0}; // ms left (row update)
    std::atomic<wxLongLong_t> totalSize{0};     // bytes, 0 = unknown
    std::atomic<wxLongLong_t> totalCompleted{0};
    std::atomic<long> speed{0};                 // bytes per second
    std::atomic<bool> abortDownload{false};
    std::atomic<bool> speedWindowOpen{false};
    std::atomic<int> speedMasterPart{-1};
    std::atomic<bool> partEnded[MAX_PARTS];
    std::atomic<wxLongLong_t> partStartPoint[MAX_PARTS];
    std::atomic<wxLongLong_t> partSize[MAX_PARTS];
    std::atomic<wxLongLong_t> partCompleted[MAX_PARTS];
    std::atomic<wxLongLong_t> partWindowBytes[MAX_PARTS]; // 64 bits: a window can pass 2 GB
    std::atomic<int> partProgress[MAX_PARTS];

    // Layout and queue state.
    std::atomic<int> index{0};
    std::atomic<int> status{STATUS_STOPPED};
    std::atomic<int> scheduled{0};
    std::atomic<int> restartSupport{RESTART_UNKNOWN};
    std::atomic<int> urlCursor{0};
    std::atomic<int> numberOfParts{1}; // 1..MAX_PARTS
    std::atomic<int> currentAttempt{0};
    std::atomic<int> progress{0};      // percent
    std::atomic<int> bandWidth{0};     // kB/s, 0 = unlimited
    std::atomic<int> metalinkFileIndex{-1};
    std::atomic<bool> split{false};
    std::atomic<bool> waitingForSplit{false};
    std::atomic<bool> isFree{true};
    std::atomic<bool> needToReGetMetalink{false};
    std::atomic<bool> writePending{false};
    std::atomic<bool> removePending{false};
    std::atomic<bool> changedSinceLastSave{false};

    // Status setters: each overwrites the status and sets the change mark.
    void SetAsStoped(bool clearSchedule);
    void SetAsActive();
    // SetAsActive unless the download is stopped: a stop that arrived after
    // a part last looked is never overwritten. False when stopped.
    bool ActivateUnlessStopped();
    void SetAsFinished();
    void ErrorOccurred();
    void PutOnQueue();         // clears the schedule mark
    void PutOnScheduleQueue(); // sets the schedule mark
    int GetStatus() const { return status; }
    bool IsScheduled() const { return scheduled != 0; }
    int RestartSupport() const { return restartSupport; }

    // Marks and the hand-over flags.
    void MarkWriteAsPending(bool pending);
    bool WriteIsPending() const { return writePending; }
    void MarkRemoveAsPending(bool pending) { removePending = pending; }
    bool RemoveIsPending() const { return removePending; }
    void SetChangedSinceLastSave() { changedSinceLastSave = true; }
    void SetFree(bool free) { isFree = free; }
    bool IsFree() const { return isFree; }
    void Split(bool splitted);
    void WaitSplit();
    bool IsSplitted() const { return split; }
    bool WaitingForSplit() const { return waitingForSplit; }

    void ResetAttempts();
    void IncrementAttempt();
    int GetCurrentAttempt() const { return currentAttempt; }

    void SetRestartSupport(bool supported);
    void SetFinishedDateTime(const wxDateTime &when);
    void SetMD5(const wxString &digest);
    void SetProgress(int percent);
    void SetBandWidth(int kBs);
    void SetToReGetMetalinkWhenNeeded(bool reget);
    void SetMetalinkFileIndex(int fileIndex);
    void SetContentType(const wxString &type);
    void SetExposedName(const wxString &shown);
    void UnSetExposedName();

    // What tells the version of the file the part files hold, as the first
    // usable reply gave it (a strong ETag, else its Last-Modified date), and
    // the server ("scheme://host:port") that gave it; empty when none is
    // known. Other servers of the same file may well name it otherwise.
    void SetValidator(const wxString &server, const wxString &value);
    wxString GetValidator(wxString *server) const;

    int GetNumberofParts() const { return numberOfParts; }
    int GetProgress() const { return progress; }
    int GetBandWidth() const { return bandWidth; }
    bool NeedToReGetMetalink() const { return needToReGetMetalink; }
    int GetMetalinkFileIndex() const { return metalinkFileIndex; }
    wxDateTime GetStartDateTime() const;
    wxDateTime GetFinishedDateTime() const;
    wxString GetName() const;
    wxString GetExposedName() const; // the exposed name, else the name
    wxString GetDestination() const;
    wxString GetTemporaryDestination() const; // part-file directory, else the destination
    wxString GetReferenceURL() const;
    wxString GetComments() const;
    wxString GetUser() const;
    wxString GetPassword() const;
    // For the part thread about to log in: a password that the load could
    // not take from the keyring is asked for once more (mResolveSecret) and
    // kept in memory when found. False when it stays a reference: such a
    // download has no password to send. Call it without locks.
    bool ResolvePassword(const std::function<bool()> &stopped);
    wxString GetContentType() const;
    wxString GetCommand() const;
    wxString GetMD5() const;

    // Per-part HTML message logs; each part thread writes only its own.
    void AppendPartMessage(int part, const wxString &html);
    void SetPartMessage(int part, const wxString &html);
    wxString GetPartMessage(int part) const;

    // The record's own URLs (mirrors).
    bool AppendUrl(mUrlName *url); // takes it over when complete; false otherwise
    int GetUrlCount() const;
    wxArrayString GetUrlArray() const;
    bool FindUrl(const mUrlName &url) const;
    // Copies from the active list: the metalink data's addresses while the
    // record has metalink data, else its own.
    mUrlName GetFirstUrl() const;
    mUrlName GetNextUrl();

    // Metalink data, owned by the record. Part 0 fills a new object and hands
    // it over whole; the pointer returned stays valid until the next
    // SetMetalinkData and may be read only by the part that set it.
    void SetMetalinkData(std::unique_ptr<mMetalinkData> data);
    mMetalinkData *GetMetalinkData() const;

    bool IsHtml() const;
    bool IsMetalink() const;
    bool IsZip() const;

    // The stored form, under "files/inprogress" or "files/finished". Both
    // take the configuration lock; call them from the GUI thread's timer.
    // The first writes only when the change mark is set and always clears
    // the write mark; give it an open access to write many records with one
    // read and one write of the file.
    void RegisterListItemOnDisk();
    void RegisterListItemOnDisk(mConfiguration &open);
    void RemoveListItemFromDisk();

private:
    friend class mDownloadList;

    void SetNameLocked(const wxString &newName);

    template <typename T> void SetGuarded(T &member, const T &value) {
        std::lock_guard<std::mutex> guard(lock);
        member = value;
    }

    // Guards everything below. Last in the lock order (configuration, list,
    // record): held only for a copy, nothing else is taken under it.
    mutable std::mutex lock;
    wxString name;
    wxString exposedName;
    wxString destination;
    wxString tempDestination;
    wxString reference;
    wxString comments;
    wxString user;
    wxString password; // plain in memory, protected in the file
    wxString md5;
    wxString contentType;
    wxString command;
    wxString validator;
    wxString validatorServer;
    wxString partMessages[MAX_PARTS];
    wxDateTime startDateTime;
    wxDateTime finishedDateTime;
    std::unique_ptr<mUrlList> urlList;
    // Stored addresses whose keyring reference the keyring did not give at
    // load: kept as they stand and written back after the others, so their
    // entries and keyring items outlive a run without the keyring.
    std::vector<wxString> unresolvedUrls;
    std::unique_ptr<mMetalinkData> metalinkData;
};

#endif
