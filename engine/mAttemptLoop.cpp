#include "engine/mAttemptLoop.h"

#include "engine/mClock.h"
#include "engine/mDownloadFinisher.h"
#include "engine/mFTPConnection.h"
#include "engine/mFollowUps.h"
#include "engine/mHttpConnection.h"
#include "engine/mLocalFileConnection.h"
#include "engine/mPart.h"
#include "engine/mPartTransfer.h"
#include "engine/mSplitRule.h"
#include "engine/mUnsupportedConnection.h"
#include "model/mConfiguration.h"
#include "model/mConstants.h"
#include "model/mDownloadList.h"
#include "model/mOptions.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>

mAttemptLoop::mAttemptLoop(mPart &part) : part(part) {}

mAttemptLoop::~mAttemptLoop() = default;

std::unique_ptr<mConnectionStep> mAttemptLoop::StepFor(const mUrlName &url) {
    const int type = url.Type();
    if (type == LOCAL_FILE)
        return std::make_unique<mLocalFileConnection>();
    // The proxy carries every other address, ftp included.
    if (type == HTTP || part.useProxy)
        return std::make_unique<mHttpConnection>();
    // The FTP step takes this place.
    if (type == FTP)
        return std::make_unique<mFTPConnection>();
    return nullptr;
}

bool mAttemptLoop::WaitForLayout() {
    mDownloadFile *record = part.downloadFile;
    while (record->WaitingForSplit()) {
        if (part.IsStopped() || record->abortDownload)
            return false;
        part.clock.SleepMs(10);
    }
    return record->IsSplitted();
}

bool mAttemptLoop::BuildProxy(const mProxySettings &proxy) {
    const wxString text = proxy.server + ":" + proxy.port;
    part.proxyUrl = std::make_unique<mUrlName>(text);
    if (!part.proxyUrl->HasScheme())
        part.proxyUrl = std::make_unique<mUrlName>("http://" + text);
    if (part.proxyUrl->Type() != HTTP) {
        part.PrintMessage(_("\nProxy not found.\n"), HTMLERROR);
        part.downloadFile->abortDownload = true;
        return false;
    }
    // As a password: an authorization the keyring did not give is never sent.
    wxString authorization;
    if (!mResolveSecret(proxy.authString, &authorization, [this] { return part.IsStopped(); }) &&
        !part.IsStopped()) {
        part.PrintMessage(_("The proxy's authorization is not in the keyring.\n"), HTMLERROR);
        part.downloadFile->abortDownload = true;
        return false;
    }
    part.proxyAuthorization = authorization;
    return true;
}

bool mAttemptLoop::HasDirectories() {
    // An empty directory would put the files into whatever directory the
    // program was started from.
    mDownloadFile *record = part.downloadFile;
    if (!record->GetDestination().empty() && !record->GetTemporaryDestination().empty())
        return true;
    part.PrintMessage(_("The download has no destination directory: choose one in its properties.\n"),
                      HTMLERROR);
    record->abortDownload = true;
    return false;
}

bool mAttemptLoop::HasPassword() {
    // A password the keyring did not give is a reference: never sent. A
    // stop while the keyring asks is seen by the attempt.
    mDownloadFile *record = part.downloadFile;
    if (record->ResolvePassword([this] { return part.IsStopped(); }) || part.IsStopped())
        return true;
    part.PrintMessage(_("The password of this download is not in the keyring.\n"), HTMLERROR);
    record->abortDownload = true;
    return false;
}

wxLongLong_t mAttemptLoop::ResumePosition() {
    mDownloadFile *record = part.downloadFile;
    wxLongLong_t position;
    if (part.index == 0 && !record->GetMetalinkData() && record->NeedToReGetMetalink()) {
        // The metalink document itself is fetched again first. The file's
        // own part files stay under the file's name meanwhile.
        const wxString full = part.currentUrl.GetFullPath();
        if (part.downloadList)
            part.downloadList->ChangeName(record, full.AfterLast('/'), 0, false);
        // The document is fetched whole: what an earlier attempt left of it
        // must not stay in front of the new bytes.
        position = mSplitRule::DropPartZero(part);
    } else {
        position = mPart::CurrentSize(record->GetTemporaryDestination(), part.PartFileName(part.index));
    }
    return position + record->partStartPoint[part.index];
}

int mAttemptLoop::Attempt(bool *continueAtOnce) {
    mDownloadFile *record = part.downloadFile;
    const int index = part.index;
    *continueAtOnce = false;

    if (!record->ActivateUnlessStopped())
        return 0;
    if (part.reconnect)
        part.reconnect = false;
    else
        part.currentUrl = record->GetNextUrl();
    wxLongLong_t position = ResumePosition();

    for (;;) {
        std::unique_ptr<mConnectionStep> step = StepFor(part.currentUrl);
        if (!step) {
            part.PrintMessage(_("This protocol isn't supported.\n"), HTMLERROR);
            record->abortDownload = true;
            return -1;
        }
        // A connection that failed is a failed attempt, whatever its reply
        // looked like: only a page fetched whole is ever offered as one.
        std::unique_ptr<mPartSource> source = step->Connect(part, position);
        if (part.reconnect)
            continue; // a redirect or a restart from scratch costs no attempt
        if (!source)
            return part.IsStopped() ? 0 : -1;

        if (index == 0) {
            // A source that cannot resume delivers from its first byte, on
            // every attempt: nothing may follow the bytes already held.
            if (record->RestartSupport() != RESTART_YES && position > 0)
                position = mSplitRule::DropPartZero(part);
            if (record->WaitingForSplit())
                position = mSplitRule::Apply(part, position);
            else if (!record->IsSplitted())
                record->partSize[0] = record->totalSize.load();
        }
        const wxLongLong_t end = record->partStartPoint[index] + record->partSize[index];
        const int result = mPartTransfer(part).DownloadPart(std::move(source), position, end);
        if (index == 0 && result == 0 && !record->abortDownload)
            return Completed(continueAtOnce);
        return result;
    }
}

int mAttemptLoop::Completed(bool *continueAtOnce) {
    mDownloadFile *record = part.downloadFile;
    const bool followable = record->IsHtml() || record->IsMetalink();
    // A stop after the join leaves a page or a document to the next start;
    // a file that is joined and verified is finished all the same.
    if (part.IsStopped() && followable)
        return 1;
    if (followable && mFollowUps(part).AfterFinish()) {
        *continueAtOnce = true;
        return -1;
    }
    if (record->abortDownload)
        return 0;
    // The one place a download becomes finished: joined, named, verified,
    // and nothing follows.
    if (record->WaitingForSplit())
        record->Split(false);
    record->SetAsFinished();
    return 0;
}

int mAttemptLoop::AttemptsMade() const {
    const int counted = part.downloadFile->GetCurrentAttempt();
    return part.index == 0 ? counted : std::max(counted, ownAttempts);
}

int mAttemptLoop::PauseBetweenAttempts() {
    mDownloadFile *record = part.downloadFile;
    part.PrintMessage(_("New attempt in ") + mPart::Decimal(pauseSeconds) + _(" seconds\n"), HTMLNORMAL);
    const wxLongLong_t start = part.clock.NowMs();
    const wxLongLong_t pauseMs = static_cast<wxLongLong_t>(pauseSeconds) * 1000;
    int result;
    for (;;) {
        if (part.clock.NowMs() - start >= pauseMs) {
            result = -1;
            break;
        }
        if (part.IsStopped()) {
            result = 0;
            break;
        }
        part.clock.SleepMs(10);
    }
    if (part.index == 0 && record->GetStatus() == STATUS_ACTIVE)
        part.PrintMessage(_("Attempt ") + mPart::Decimal(record->GetCurrentAttempt()) + _(" of ") +
                              mPart::Decimal(attemptLimit) + " ...\n",
                          HTMLNORMAL);
    return result;
}

void mAttemptLoop::Run() {
    // Failed file and socket calls must not open the toolkit's log windows.
    wxLogNull noToolkitLog;
    mDownloadFile *record = part.downloadFile;
    const int index = part.index;

    part.reconnect = false;
    part.savedSize = -1;
    part.reconnectsInARow = 0;
    part.sizeChecked = false;
    part.rangesRefused = false;
    if (index == 0)
        record->ResetAttempts();
    record->SetPartMessage(index, wxString());
    record->partEnded[index] = false;
    if (index == 0) {
        if (record->GetMetalinkData())
            record->SetMetalinkData(nullptr);
        record->abortDownload = false;
        for (int i = 0; i < record->GetNumberofParts(); ++i)
            record->partStartPoint[i] = 0;
    } else if (!WaitForLayout()) {
        return;
    }

    ownAttempts = 1;
    attemptLimit = part.options->attempts;
    pauseSeconds = part.options->attemptsTime;
    // One copy of the proxy settings: the options dialog may change them
    // while the part runs.
    const mProxySettings proxy = part.options->GetProxy();
    part.useProxy = proxy.use;

    bool giveUp = (index == 0 && (!HasDirectories() || !HasPassword())) || (part.useProxy && !BuildProxy(proxy));
    while (!giveUp) {
        bool continueAtOnce = false;
        int result = Attempt(&continueAtOnce);
        if (!continueAtOnce) {
            if (index == 0)
                record->IncrementAttempt();
            else
                ++ownAttempts;
            if (result == -1 && !record->abortDownload && AttemptsMade() <= attemptLimit)
                result = PauseBetweenAttempts();
        }
        if (record->abortDownload)
            giveUp = true;
        else if (result == -1)
            giveUp = AttemptsMade() > attemptLimit;
        else
            break;
    }

    if (giveUp) {
        record->abortDownload = true;
        record->SetAsStoped(true);
        if (index == 0) {
            mDownloadFinisher::WaitUntilAllFinished(*record, part.clock, false);
            record->ErrorOccurred();
        }
    }
    if (record->GetStatus() == STATUS_STOPPED) {
        if (index == 0)
            mDownloadFinisher::WaitUntilAllFinished(*record, part.clock, false);
        part.PrintMessage(_("Canceled.\n"), HTMLNORMAL);
    }
}
