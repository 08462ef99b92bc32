/*
 * Keeps the download records in memory: it creates them, looks them up, renames, edits, reorders
 * and deletes them. A record's index decides its place, so a move changes indexes and then sorts.
 * Creating, editing and renaming mark the record for a later write, while a rename also deletes
 * the old stored group at once and RecreateIndex writes straight away. The list's own lock is
 * recursive because renaming and moving call methods that take it again; a record's texts are set
 * under the record's separate lock.
 */
#include "model/mDownloadList.h"

#include "model/MyUtilFunctions.h"
#include "model/mConfiguration.h"

#include <wx/filefn.h>
#include <wx/listimpl.cpp>

// Needs listimpl.cpp included just before it and the full mDownloadFile type in view, since the
// generated node code deletes the records.
WX_DEFINE_LIST(mDownloadListType);

namespace {

wxString WithTrailingSeparator(const wxString &dir) {
    return dir.EndsWith(SEPARATOR_DIR) ? dir : dir + SEPARATOR_DIR;
}

// Moves the part files of a download from one name to another; a part
// without a file leaves whatever the new name has alone.
void MovePartFiles(const wxString &dir, const wxString &from, const wxString &to, int parts) {
    // An empty directory would become the bare separator in mPartFilePath, and the files would be
    // looked for in the root.
    if (dir.empty())
        return;
    for (int i = 0; i < parts; ++i) {
        const wxString source = mPartFilePath(dir, from, i);
        if (wxFileExists(source))
            wxRenameFile(source, mPartFilePath(dir, to, i), true);
    }
}

} // namespace

// The part counts from 0, unlike the stored size keys, which count from 1.
wxString mPartFilePath(const wxString &directory, const wxString &name, int part) {
    return WithTrailingSeparator(directory) + PREFIX + name + EXT + wxString::Format("%d", part);
}

mDownloadList::mDownloadList() = default;

mDownloadList::~mDownloadList() = default;

mDownloadFile *mDownloadList::NewDownloadRegister(mUrlList *list, const wxString &destination,
                                                  const wxString &partDirectory, int metalinkIndex,
                                                  int parts, const wxString &user,
                                                  const wxString &password, const wxString &reference,
                                                  const wxString &comments, const wxString &command,
                                                  int scheduled, int bandwidth, int onTop) {
    mDownloadFile *record = new mDownloadFile;
    // The record always gets a list, even an empty one, and that list deletes its addresses with
    // itself.
    if (!list)
        list = new mUrlList;
    list->DeleteContents(true);
    record->urlList.reset(list);
    record->urlCursor = 0;
    record->scheduled = scheduled;
    record->status = STATUS_STOPPED;
    record->restartSupport = RESTART_UNKNOWN;
    // The arrays have MAX_PARTS slots, and 0 parts would leave a record that
    // no thread ever frees.
    record->numberOfParts = std::min(std::max(parts, 1), static_cast<int>(MAX_PARTS));
    record->bandWidth = bandwidth;
    record->metalinkFileIndex = metalinkIndex;
    record->needToReGetMetalink = false;

    // Reads the list handed over above, so it must follow the reset. Metalink index 3 with "a.iso"
    // gives "3a.iso"; an index below 1 adds nothing.
    wxString name = record->GetFirstUrl().GetFullName();
    if (metalinkIndex >= 1)
        name = wxString::Format("%d", metalinkIndex) + name;
    const wxDateTime now = wxDateTime::Now();
    {
        std::lock_guard<std::mutex> guard(record->lock);
        record->name = MyUtilFunctions::SafeFileName(name);
        record->destination = destination;
        record->tempDestination = partDirectory;
        record->command = command;
        record->comments = comments;
        record->reference = reference;
        record->user = user;
        record->password = password;
        record->startDateTime = now;
        record->finishedDateTime = now;
    }
    record->isFree = true;
    record->abortDownload = false;
    record->split = false;
    record->waitingForSplit = true;
    record->MarkWriteAsPending(true);
    record->MarkRemoveAsPending(false);

    // The record is complete before it is linked in, so a walk under this lock never meets a
    // half-filled one. With indexes 0 to 4 in the list, a record on top gets -1 and one at the end
    // gets 5; the others keep theirs.
    std::lock_guard<std::recursive_mutex> guard(listLock);
    if (IsEmpty())
        record->index = 0;
    else if (onTop)
        record->index = GetFirst()->GetData()->index - 1;
    else
        record->index = GetLast()->GetData()->index + 1;
    if (onTop)
        Insert(record);
    else
        Append(record);
    return record;
}

mDownloadFile *mDownloadList::FindDownloadFile(const wxString &name) const {
    const wxString wanted = name.Lower();
    std::lock_guard<std::recursive_mutex> guard(listLock);
    for (compatibility_iterator node = GetFirst(); node; node = node->GetNext()) {
        if (node->GetData()->GetName().Lower() == wanted)
            return node->GetData();
    }
    return nullptr;
}

// Swaps the two indexes and lets the sort move the rows: 2 and 5 become 5 and 2, and the records
// between stay put.
void mDownloadList::ChangePosition(mDownloadFile *a, mDownloadFile *b) {
    std::lock_guard<std::recursive_mutex> guard(listLock);
    const int first = a->index;
    a->index = b->index.load();
    b->index = first;
    SortByIndex();
}

void mDownloadList::ChangeName(mDownloadFile *record, const wxString &newName, int depth,
                               bool movePartFiles) {
    const wxString wanted = MyUtilFunctions::SafeFileName(newName);
    const wxString oldName = record->GetName();
    // Without this return the search below would find the record itself under its own name and
    // number it needlessly.
    if (oldName == wanted)
        return;
    // The list, then the configuration: the old group must be gone and the
    // new name set before any save can write the record again.
    std::lock_guard<std::recursive_mutex> guard(listLock);
    mConfiguration config;
    config->DeleteGroup("/" + INPROGRESS_REG + "/" + oldName);
    for (int d = std::max(depth, 0);; ++d) {
        // Depth 0 tries the plain name first, depth 1 starts at "2-name". The list lock is held
        // from this search until the name is set, so two renames cannot settle on the same
        // candidate.
        const wxString candidate = d == 0 ? wanted : wxString::Format("%d-", d + 1) + wanted;
        if (!FindDownloadFile(candidate)) {
            if (movePartFiles)
                MovePartFiles(record->GetTemporaryDestination(), oldName, candidate, record->numberOfParts);
            record->SetNameLocked(candidate);
            break;
        }
    }
    record->MarkWriteAsPending(true);
}

void mDownloadList::ChangeDownload(mDownloadFile *record, mUrlList *list, const wxString &destination,
                                   const wxString &user, const wxString &password,
                                   const wxString &reference, const wxString &comments,
                                   const wxString &command, int bandwidth) {
    if (!list)
        list = new mUrlList;
    list->DeleteContents(true);
    {
        std::lock_guard<std::mutex> guard(record->lock);
        record->urlList.reset(list); // deletes the old list and its URLs
        // The directory as given, whole: "/home/u/dl" stays "/home/u/dl/".
        record->destination = WithTrailingSeparator(destination);
        record->user = user;
        record->password = password;
        record->reference = reference;
        record->comments = comments;
        record->command = command;
    }
    record->bandWidth = bandwidth;
    record->MarkWriteAsPending(true);
}

void mDownloadList::RemoveDownloadRegister(mDownloadFile *record) {
    std::lock_guard<std::recursive_mutex> guard(listLock);
    compatibility_iterator node = Find(record);
    // A record that is not in the list is left alone, not deleted.
    if (!node)
        return;
    // DeleteNode frees the record itself when the list owns its contents; otherwise it only
    // unlinks, and the delete is done here. Either way the record is freed once.
    if (GetDeleteContents())
        DeleteNode(node);
    else {
        Erase(node);
        delete record;
    }
}

int mDownloadList::GetNumberofActiveDownloads() const {
    // One read of the atomic, so the value tested is the value returned even if the setting
    // changes meanwhile. The initial 0 counts as 1.
    const int count = numberOfActiveDownloads;
    return count <= 0 ? 1 : count;
}

// Closes gaps in list order and writes just the records whose number changes: 0, 2, 3 become 0, 1,
// 2 with two writes.
void mDownloadList::RecreateIndex() {
    int next = 0;
    for (compatibility_iterator node = GetFirst(); node; node = node->GetNext(), ++next) {
        mDownloadFile *record = node->GetData();
        if (record->index != next) {
            record->index = next;
            // RegisterListItemOnDisk skips the write when this mark is not set.
            record->SetChangedSinceLastSave();
            record->RegisterListItemOnDisk();
        }
    }
}

// The sort hands over pointers to the stored pointers. Comparing instead of subtracting keeps
// far-apart indexes from overflowing.
int mDownloadList::ListCompareByIndex(const mDownloadFile **first, const mDownloadFile **second) {
    const int a = (*first)->index, b = (*second)->index;
    return a > b ? 1 : (a < b ? -1 : 0);
}

void mDownloadList::SortByIndex() {
    std::lock_guard<std::recursive_mutex> guard(listLock);
    Sort(ListCompareByIndex);
}
