// The stored form of download records: one group per download under
// "files/inprogress" or "files/finished", named by the download.
#include "model/MyUtilFunctions.h"
#include "model/mConfiguration.h"
#include "model/mDownloadFile.h"
#include "model/mDownloadList.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace {

// Written since the validators were kept; a record without them knows none.
const wxString VALIDATOR_REG = "validator";
const wxString VALIDATOR_SERVER_REG = "validatorserver";

wxString GroupPath(const wxString &section, const wxString &name) {
    // Absolute, and the name has passed the name rule: it can never climb
    // out of its section.
    return "/" + section + "/" + name;
}

// An address that carries a password in its user information is a secret
// like the password itself. `previous` is what the key held before.
wxString StoredUrl(const mUrlName &url, const wxString &previous) {
    const wxString text = url.GetFullPath();
    if (url.HasUserInfo() && url.GetUserInfo().Contains(":"))
        return mProtectSecret(text, previous);
    mForgetSecret(previous);
    return text;
}

// The secret values a record's group held before a write, from whichever
// group it was stored in: the write takes their keyring items over.
class PreviousSecrets {
public:
    PreviousSecrets(mConfiguration &config, const wxString &group) {
        if (!config->HasGroup(group))
            return;
        const wxString old = config->GetPath();
        config->SetPath(group);
        config.ReadText(PASSWORD_REG, &password);
        for (int k = 1;; ++k) {
            wxString url;
            if (!config.ReadText(URL_REG + wxString::Format("%d", k), &url) || url.empty())
                break;
            urls.push_back(url);
        }
        config->SetPath(old);
    }
    wxString password;
    std::vector<wxString> urls; // "url1" first

    wxString Url(int k) const { return k >= 1 && k <= static_cast<int>(urls.size()) ? urls[k - 1] : wxString(); }
};

// Key suffixes and stored numbers; the load makes tens of thousands of
// them, where the toolkit's formatting costs the start tens of milliseconds.
wxString Decimal(wxLongLong_t value) { return wxString(std::to_wstring(value)); }

wxString Decimal(int value) { return wxString(std::to_wstring(value)); }

// Writes the addresses of a record (its lock held) into the current group:
// the list's, then those kept unresolved as they stand. The keyring item of
// an address kept unresolved is neither taken over by another address nor
// forgotten.
void WriteUrls(mConfiguration &config, const PreviousSecrets &previous, const mUrlList *urls,
               const std::vector<wxString> &unresolved) {
    const auto kept = [&unresolved](const wxString &stored) {
        return std::find(unresolved.begin(), unresolved.end(), stored) != unresolved.end();
    };
    int k = 1;
    if (urls) {
        for (mUrlList::compatibility_iterator node = urls->GetFirst(); node; node = node->GetNext(), ++k) {
            const wxString before = previous.Url(k);
            config->Write(URL_REG + Decimal(k), StoredUrl(*node->GetData(), kept(before) ? wxString() : before));
        }
    }
    for (const wxString &stored : unresolved)
        config->Write(URL_REG + Decimal(k++), stored);
    // A record that had more URLs before keeps none of the old ones.
    for (wxString stale; config.ReadText(URL_REG + Decimal(k), &stale) && !stale.empty(); ++k) {
        if (!kept(stale))
            mForgetSecret(stale);
        config->DeleteEntry(URL_REG + Decimal(k), false);
    }
}

// Seconds since 1970 when they fit the stored range, else -1.
long StoredSeconds(const wxDateTime &when) {
    if (!when.IsValid())
        return -1;
    const wxLongLong_t seconds = when.GetValue().GetValue() / 1000;
    return seconds >= 0 && seconds <= 2147483646 ? static_cast<long>(seconds) : -1;
}

wxDateTime LoadedMoment(wxLongLong_t seconds) {
    // A stored -1 comes back as one second before 1970, a valid moment.
    return wxDateTime(wxLongLong(seconds * 1000));
}

class GroupReader {
public:
    explicit GroupReader(mConfiguration &config) : config(config) {}

    wxString Text(const wxString &key) {
        wxString value;
        config.ReadText(key, &value);
        return value;
    }

    // Hand-edited numbers: garbage or a value too large for int gives the
    // fallback instead of an assertion.
    int Int(const wxString &key, int fallback) {
        int value;
        return mParseInt(Text(key), &value) ? value : fallback;
    }

    wxLongLong_t Long64(const wxString &key) { return MyUtilFunctions::wxstrtolonglong(Text(key)); }

    // Missing or garbage: 1970; outside the stored range: unset (-1).
    wxLongLong_t Seconds(const wxString &key) {
        long value = 0;
        if (!mParseLong(Text(key), &value))
            return 0;
        return value < -1 || value > 2147483646L ? -1 : value;
    }

private:
    mConfiguration &config;
};

// The stored addresses of the current group, in order. One whose keyring
// reference the keyring does not give goes to `unresolved` as it stands;
// one that does not read as a complete address is left out.
std::unique_ptr<mUrlList> LoadUrls(GroupReader &read, std::vector<wxString> *unresolved) {
    auto urls = std::make_unique<mUrlList>();
    urls->DeleteContents(true);
    for (int k = 1;; ++k) {
        const wxString text = mUnprotectSecret(read.Text(URL_REG + Decimal(k)));
        if (text.empty())
            break;
        if (mIsSecretReference(text)) {
            unresolved->push_back(text);
            continue;
        }
        auto url = std::make_unique<mUrlName>(text);
        if (url->IsComplete())
            urls->Append(url.release());
    }
    return urls;
}

} // namespace

void mDownloadFile::RegisterListItemOnDisk() {
    if (!changedSinceLastSave) {
        MarkWriteAsPending(false);
        return;
    }
    mConfiguration config;
    RegisterListItemOnDisk(config);
}

void mDownloadFile::RegisterListItemOnDisk(mConfiguration &config) {
    // Clear the change mark before copying: a part thread's change during
    // the write marks the record again and is written next time. The copy
    // is made under the configuration lock, so a rename on a part thread
    // cannot slip between it and the write.
    if (changedSinceLastSave.exchange(false)) {
        std::lock_guard<std::mutex> guard(lock);
        const int parts = numberOfParts;
        const int currentStatus = status;
        const wxString inProgress = GroupPath(INPROGRESS_REG, name);
        const wxString group = currentStatus == STATUS_FINISHED ? GroupPath(FINISHED_REG, name) : inProgress;
        // A record filed as finished takes its secrets along.
        const PreviousSecrets previous(config, config->HasGroup(inProgress) ? inProgress : group);
        if (currentStatus == STATUS_FINISHED)
            config->DeleteGroup(inProgress);
        config->SetPath(group);
        config->Write(NAME_REG, name);
        config->Write(INDEX_REG, Decimal(index.load()));
        config->Write(STATUS_REG, Decimal(currentStatus));
        config->Write(SCHEDULED_REG, Decimal(scheduled.load()));
        config->Write(RESTART_REG, Decimal(restartSupport.load()));
        config->Write(PARTS_REG, Decimal(parts));
        config->Write(DESTINATION_REG, destination);
        config->Write(TEMPDESTINATION_REG, tempDestination);
        config->Write(SIZE_REG, Decimal(totalSize.load()));
        config->Write(SIZECOMPLETED_REG, Decimal(totalCompleted.load()));
        for (int i = 0; i < parts; ++i) {
            config->Write(SIZEPART_REG + Decimal(i + 1), Decimal(partSize[i].load()));
            config->Write(SIZEPARTCOMPLETED_REG + Decimal(i + 1), Decimal(partCompleted[i].load()));
        }
        config->Write(TIMEPASSED_REG, Decimal(timePassed.load()));
        config->Write(SPEED_REG, wxString::Format("%ld", speed.load()));
        config->Write(PERCENTUAL_REG, Decimal(progress.load()));
        config->Write(MD5_REG, md5);
        config->Write(START_REG, wxString::Format("%ld", StoredSeconds(startDateTime)));
        config->Write(END_REG, wxString::Format("%ld", StoredSeconds(finishedDateTime)));
        config->Write(COMMENTS_REG, comments);
        config->Write(REFERENCE_REG, reference);
        config->Write(COMMAND_REG, command);
        config->Write(CONTENTTYPE_REG, contentType);
        config->Write(VALIDATOR_REG, validator);
        config->Write(VALIDATOR_SERVER_REG, validatorServer);
        config->Write(BANDWIDTH_REG, Decimal(bandWidth.load()));
        config->Write(NEED_TO_REGET_METALINK_REG, Decimal(needToReGetMetalink ? 1 : 0));
        config->Write(METALINK_INDEX_REG, Decimal(metalinkFileIndex.load()));
        WriteUrls(config, previous, urlList.get(), unresolvedUrls);
        config->Write(USER_REG, user);
        config->Write(PASSWORD_REG, mProtectSecret(password, previous.password));
    }
    MarkWriteAsPending(false);
}

void mDownloadFile::RemoveListItemFromDisk() {
    {
        mConfiguration config;
        const wxString stored = GetName();
        config.DeleteGroupAndSecrets(GroupPath(INPROGRESS_REG, stored));
        if (status == STATUS_FINISHED)
            config.DeleteGroupAndSecrets(GroupPath(FINISHED_REG, stored));
    }
    MarkRemoveAsPending(false);
}

bool mDownloadFile::ResolvePassword(const std::function<bool()> &stopped) {
    const wxString stored = GetPassword();
    wxString plain;
    if (!mResolveSecret(stored, &plain, stopped))
        return false;
    if (plain != stored) {
        std::lock_guard<std::mutex> guard(lock);
        if (password == stored) // unless the user typed another meanwhile
            password = plain;
    }
    return true;
}

void mDownloadList::LoadDownloadListFromDisk() {
    mConfiguration config;
    std::lock_guard<std::recursive_mutex> guard(listLock);
    config->SetPath("/" + INPROGRESS_REG);
    wxArrayString groups;
    wxString group;
    long cookie = 0;
    for (bool more = config->GetFirstGroup(group, cookie); more; more = config->GetNextGroup(group, cookie))
        groups.Add(group);

    GroupReader read(config);
    for (const wxString &groupName : groups) {
        mDownloadFile *record = new mDownloadFile;
        Append(record);
        config->SetPath(GroupPath(INPROGRESS_REG, groupName));

        record->index = read.Int(INDEX_REG, 0);
        const int storedStatus = read.Int(STATUS_REG, STATUS_STOPPED);
        record->scheduled = read.Int(SCHEDULED_REG, 0) != 0 ? 1 : 0;
        switch (storedStatus) {
        case STATUS_STOPPED: record->SetAsStoped(true); break;
        case STATUS_ACTIVE: // was running when the program ended
        case STATUS_QUEUE: record->PutOnQueue(); break;
        case STATUS_FINISHED: record->SetAsFinished(); break;
        case STATUS_ERROR: record->ErrorOccurred(); break;
        case STATUS_SCHEDULE_QUEUE: record->PutOnScheduleQueue(); break;
        default:
            if (record->scheduled != 0)
                record->PutOnScheduleQueue();
            else
                record->SetAsStoped(true);
        }
        const int restart = read.Int(RESTART_REG, RESTART_UNKNOWN);
        record->restartSupport = restart == RESTART_YES || restart == RESTART_NO ? restart : RESTART_UNKNOWN;
        int parts = read.Int(PARTS_REG, 1);
        if (parts < 1 || parts > MAX_PARTS)
            parts = 1;
        record->numberOfParts = parts;
        record->totalSize = read.Long64(SIZE_REG);
        record->totalCompleted = read.Long64(SIZECOMPLETED_REG);
        for (int i = 0; i < parts; ++i) {
            record->partSize[i] = read.Long64(SIZEPART_REG + Decimal(i + 1));
            record->partCompleted[i] = read.Long64(SIZEPARTCOMPLETED_REG + Decimal(i + 1));
        }
        record->timePassed = read.Long64(TIMEPASSED_REG);
        const int percent = read.Int(PERCENTUAL_REG, 0);
        record->progress = percent < 0 || percent > 100 ? 0 : percent;
        record->bandWidth = read.Int(BANDWIDTH_REG, 0);
        record->metalinkFileIndex = read.Int(METALINK_INDEX_REG, -1);
        record->needToReGetMetalink = read.Int(NEED_TO_REGET_METALINK_REG, 0) != 0;

        std::vector<wxString> unresolved;
        std::unique_ptr<mUrlList> urls = LoadUrls(read, &unresolved);
        // Bounded and without the unlock prompt; outside the record's lock.
        const wxString password = mUnprotectSecret(read.Text(PASSWORD_REG));
        {
            std::lock_guard<std::mutex> recordGuard(record->lock);
            record->name = groupName;
            record->destination = read.Text(DESTINATION_REG);
            record->tempDestination = read.Text(TEMPDESTINATION_REG);
            record->md5 = read.Text(MD5_REG);
            record->comments = read.Text(COMMENTS_REG);
            record->reference = read.Text(REFERENCE_REG);
            record->command = read.Text(COMMAND_REG);
            record->contentType = read.Text(CONTENTTYPE_REG);
            record->validator = read.Text(VALIDATOR_REG);
            record->validatorServer = read.Text(VALIDATOR_SERVER_REG);
            record->startDateTime = LoadedMoment(read.Seconds(START_REG));
            record->finishedDateTime = LoadedMoment(read.Seconds(END_REG));
            record->user = read.Text(USER_REG);
            record->password = password;
            record->urlList = std::move(urls);
            record->unresolvedUrls = std::move(unresolved);
        }
        record->urlCursor = 0;
        record->timeRemaining = 0;
        record->speed = 0;
        record->currentAttempt = 0;
        record->isFree = true;
        record->abortDownload = false;
        record->split = false;
        record->waitingForSplit = false;
        record->writePending = false;
        record->removePending = false;
        // Loaded records are written only with their next change, except a
        // finished one: its next write must move it to "files/finished".
        record->changedSinceLastSave = storedStatus == STATUS_FINISHED;
    }
    SortByIndex();
}
