/*
 * Changes and reads one download's state while several threads use it. A setter that affects the
 * stored form writes its value first and raises the change mark last, so a thread that sees the
 * mark also sees the value. Texts, dates and address lists are copied in and out under the
 * record's mutex, which is not recursive: code holding it must not call another operation that
 * locks. Addresses come from the metalink data while there is some, else from the record's own
 * list.
 */
#include "model/mDownloadFile.h"

namespace {

// Only the haystack is lowered, so the needle must be given in lower case.
bool Contains(const wxString &haystack, const char *needle) {
    return haystack.Lower().Find(needle) != wxNOT_FOUND;
}

bool ValidPart(int part) { return part >= 0 && part < MAX_PARTS; }

} // namespace

// The header gives the single atomics their start values but not these arrays, and before C++20 a
// default-constructed atomic holds no defined value.
mDownloadFile::mDownloadFile() {
    for (int i = 0; i < MAX_PARTS; ++i) {
        partEnded[i] = false;
        partStartPoint[i] = 0;
        partSize[i] = 0;
        partCompleted[i] = 0;
        partWindowBytes[i] = 0;
        partProgress[i] = 0;
    }
}

mDownloadFile::~mDownloadFile() = default;

// Without clearSchedule the download is stopped but IsScheduled() stays true.
void mDownloadFile::SetAsStoped(bool clearSchedule) {
    status = STATUS_STOPPED;
    if (clearSchedule)
        scheduled = 0;
    SetChangedSinceLastSave();
}

void mDownloadFile::SetAsActive() {
    status = STATUS_ACTIVE;
    SetChangedSinceLastSave();
}

bool mDownloadFile::ActivateUnlessStopped() {
    int current = status;
    // A failed exchange reloads current, so the stop test runs again. If the status was 4 (queued)
    // and a stop stores 0 before the exchange, the exchange fails, current becomes 0 and the stop
    // stands. The loop also absorbs the weak form's chance failures.
    do {
        if (current == STATUS_STOPPED)
            return false;
    } while (!status.compare_exchange_weak(current, STATUS_ACTIVE));
    SetChangedSinceLastSave();
    return true;
}

void mDownloadFile::SetAsFinished() {
    status = STATUS_FINISHED;
    SetChangedSinceLastSave();
}

void mDownloadFile::ErrorOccurred() {
    status = STATUS_ERROR;
    SetChangedSinceLastSave();
}

void mDownloadFile::PutOnQueue() {
    status = STATUS_QUEUE;
    scheduled = 0;
    SetChangedSinceLastSave();
}

void mDownloadFile::PutOnScheduleQueue() {
    status = STATUS_SCHEDULE_QUEUE;
    scheduled = 1;
    SetChangedSinceLastSave();
}

void mDownloadFile::MarkWriteAsPending(bool pending) {
    // The change mark first: the timer may see the write mark at once.
    if (pending)
        SetChangedSinceLastSave();
    writePending = pending;
}

void mDownloadFile::Split(bool splitted) {
    split = splitted;
    // Cleared after split is stored, so a thread that sees the wait end reads the decision,
    // whether it was yes or no.
    waitingForSplit = false;
    SetChangedSinceLastSave();
}

// Sets no change mark, so waiting alone does not cause a save.
void mDownloadFile::WaitSplit() {
    split = false;
    waitingForSplit = true;
}

void mDownloadFile::ResetAttempts() {
    currentAttempt = 1;
    SetChangedSinceLastSave();
}

void mDownloadFile::IncrementAttempt() {
    ++currentAttempt;
    SetChangedSinceLastSave();
}

void mDownloadFile::SetRestartSupport(bool supported) {
    // The codes run against the bool: yes is 0 and no is 1. RESTART_UNKNOWN cannot be set again
    // this way.
    restartSupport = supported ? RESTART_YES : RESTART_NO;
    SetChangedSinceLastSave();
}

void mDownloadFile::SetFinishedDateTime(const wxDateTime &when) {
    SetGuarded(finishedDateTime, when);
    SetChangedSinceLastSave();
}

void mDownloadFile::SetMD5(const wxString &digest) {
    SetGuarded(md5, digest);
    SetChangedSinceLastSave();
}

void mDownloadFile::SetProgress(int percent) {
    progress = percent;
    SetChangedSinceLastSave();
}

void mDownloadFile::SetBandWidth(int kBs) {
    bandWidth = kBs;
    SetChangedSinceLastSave();
}

void mDownloadFile::SetToReGetMetalinkWhenNeeded(bool reget) {
    needToReGetMetalink = reget;
    SetChangedSinceLastSave();
}

void mDownloadFile::SetMetalinkFileIndex(int fileIndex) {
    metalinkFileIndex = fileIndex;
    SetChangedSinceLastSave();
}

void mDownloadFile::SetContentType(const wxString &type) {
    SetGuarded(contentType, type);
    SetChangedSinceLastSave();
}

void mDownloadFile::SetValidator(const wxString &server, const wxString &value) {
    {
        std::lock_guard<std::mutex> guard(lock);
        // Server and value are compared and stored under one lock, so a reader never gets a mixed
        // pair. An unchanged pair returns before the change mark and causes no save.
        if (validatorServer == server && validator == value)
            return;
        validatorServer = server;
        validator = value;
    }
    SetChangedSinceLastSave();
}

wxString mDownloadFile::GetValidator(wxString *server) const {
    std::lock_guard<std::mutex> guard(lock);
    *server = validatorServer;
    return validator;
}

void mDownloadFile::SetExposedName(const wxString &shown) { SetGuarded(exposedName, shown); }

// Empty means unset: GetExposedName() then falls back to the name.
void mDownloadFile::UnSetExposedName() { SetGuarded(exposedName, wxString()); }

#define LOCKED_GETTER(type, function, member)           \
    type mDownloadFile::function() const {              \
        std::lock_guard<std::mutex> guard(lock);        \
        return member;                                  \
    }

LOCKED_GETTER(wxDateTime, GetStartDateTime, startDateTime)
LOCKED_GETTER(wxDateTime, GetFinishedDateTime, finishedDateTime)
LOCKED_GETTER(wxString, GetName, name)
LOCKED_GETTER(wxString, GetDestination, destination)
LOCKED_GETTER(wxString, GetReferenceURL, reference)
LOCKED_GETTER(wxString, GetComments, comments)
LOCKED_GETTER(wxString, GetUser, user)
LOCKED_GETTER(wxString, GetPassword, password)
LOCKED_GETTER(wxString, GetContentType, contentType)
LOCKED_GETTER(wxString, GetCommand, command)
LOCKED_GETTER(wxString, GetMD5, md5)
#undef LOCKED_GETTER

wxString mDownloadFile::GetExposedName() const {
    std::lock_guard<std::mutex> guard(lock);
    // Reads name directly, since calling GetName() here would lock the mutex a second time.
    return exposedName.empty() ? name : exposedName;
}

wxString mDownloadFile::GetTemporaryDestination() const {
    std::lock_guard<std::mutex> guard(lock);
    return tempDestination.empty() ? destination : tempDestination;
}

// Takes the lock itself, so the caller must not hold it, and leaves the change mark alone.
void mDownloadFile::SetNameLocked(const wxString &newName) { SetGuarded(name, newName); }

void mDownloadFile::AppendPartMessage(int part, const wxString &html) {
    if (!ValidPart(part))
        return;
    std::lock_guard<std::mutex> guard(lock);
    partMessages[part] += html;
}

void mDownloadFile::SetPartMessage(int part, const wxString &html) {
    if (!ValidPart(part))
        return;
    std::lock_guard<std::mutex> guard(lock);
    partMessages[part] = html;
}

wxString mDownloadFile::GetPartMessage(int part) const {
    if (!ValidPart(part))
        return wxString();
    std::lock_guard<std::mutex> guard(lock);
    return partMessages[part];
}

// On true the list owns url and deletes it with itself; on false the caller still owns it.
// Duplicates are not refused here, so ask FindUrl() first where they matter.
bool mDownloadFile::AppendUrl(mUrlName *url) {
    if (!url || !url->IsComplete())
        return false;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!urlList) {
            urlList = std::make_unique<mUrlList>();
            urlList->DeleteContents(true);
        }
        urlList->Append(url);
    }
    MarkWriteAsPending(true);
    return true;
}

int mDownloadFile::GetUrlCount() const {
    std::lock_guard<std::mutex> guard(lock);
    return urlList ? static_cast<int>(urlList->GetCount()) : 0;
}

wxArrayString mDownloadFile::GetUrlArray() const {
    wxArrayString texts;
    std::lock_guard<std::mutex> guard(lock);
    if (urlList) {
        for (mUrlList::compatibility_iterator node = urlList->GetFirst(); node; node = node->GetNext())
            texts.Add(node->GetData()->GetFullPath());
    }
    return texts;
}

bool mDownloadFile::FindUrl(const mUrlName &url) const {
    // The whole address is compared without case, so paths that differ only in case count as the
    // same.
    const wxString wanted = url.GetFullPath().Lower();
    std::lock_guard<std::mutex> guard(lock);
    if (!urlList)
        return false;
    for (mUrlList::compatibility_iterator node = urlList->GetFirst(); node; node = node->GetNext()) {
        if (node->GetData()->GetFullPath().Lower() == wanted)
            return true;
    }
    return false;
}

mUrlName mDownloadFile::GetFirstUrl() const {
    std::lock_guard<std::mutex> guard(lock);
    // Metalink data with an empty list still wins: the result is then an empty address, not one of
    // the record's own.
    const mUrlList *active = metalinkData ? &metalinkData->urlList : urlList.get();
    if (!active || active->IsEmpty())
        return mUrlName();
    return *active->GetFirst()->GetData();
}

mUrlName mDownloadFile::GetNextUrl() {
    std::lock_guard<std::mutex> guard(lock);
    const mUrlList *active = metalinkData ? &metalinkData->urlList : urlList.get();
    if (!active)
        return mUrlName();
    // With three addresses and the cursor at 0, calls give the first, second and third, then the
    // first again with the cursor at 1. A single address is returned every time. A negative cursor
    // turns into a huge unsigned number and so also starts over.
    const size_t cursor = static_cast<unsigned>(urlCursor.load());
    if (cursor < active->GetCount()) {
        urlCursor = static_cast<int>(cursor + 1);
        return *active->Item(cursor)->GetData();
    }
    // The end was reached or the list shrank: start over, the cursor then
    // points at the second address.
    urlCursor = 1;
    if (active->IsEmpty())
        return mUrlName();
    return *active->GetFirst()->GetData();
}

void mDownloadFile::SetMetalinkData(std::unique_ptr<mMetalinkData> data) {
    // Declared outside the locked block, so the old data is destroyed after the mutex is released.
    std::unique_ptr<mMetalinkData> old;
    {
        std::lock_guard<std::mutex> guard(lock);
        old = std::move(metalinkData);
        metalinkData = std::move(data);
    }
}

// The lock covers reading the pointer, not the data behind it.
mMetalinkData *mDownloadFile::GetMetalinkData() const {
    std::lock_guard<std::mutex> guard(lock);
    return metalinkData.get();
}

// Also true for "application/xhtml+xml", which contains "html".
bool mDownloadFile::IsHtml() const { return Contains(GetContentType(), "html"); }

bool mDownloadFile::IsMetalink() const {
    if (Contains(GetContentType(), "metalink"))
        return true;
    // By name only a real metalink document counts: "libmetalink-0.1.tar.gz"
    // is a plain file and must be split and finished like one.
    return GetName().Lower().EndsWith(".metalink");
}

bool mDownloadFile::IsZip() const {
    // Both tests are needed: "application/gzip" contains "zip" too, but a name such as "a.tar.gz"
    // then fails the second. The name may hold ".zip" anywhere, not just at its end.
    return Contains(GetContentType(), "zip") && Contains(GetName(), ".zip");
}
