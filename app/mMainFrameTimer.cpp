// The main timer's tick, the schedule, and starting and stopping downloads.
#include "app/mMainFrame.h"

#include "app/mAppStarter.h"
#include "app/mTimerRules.h"
#include "engine/mEngineEvents.h"
#include "model/mConfiguration.h"
#include "model/mDownloadList.h"
#include "views/mFinishedList.h"
#include "views/mGraph.h"
#include "views/mInProgressList.h"
#include "views/mProgressBar.h"
#include "views/mTaskBarIcon.h"
#include "views/mViewTools.h"

#include <wx/msgdlg.h>
#include <wx/statusbr.h>

#include <memory>

namespace {

// The moment a download finished, as the finished list sorts by it: seconds
// since 1970, -1 when unknown or out of the stored range.
long FinishedSeconds(const mDownloadFile &record) {
    // GetValue() counts milliseconds since 1970, so dividing by 1000 gives whole seconds. The
    // upper bound keeps the result inside a 32-bit long: 2147483646 is still returned, 2147483647
    // becomes -1.
    const wxDateTime when = record.GetFinishedDateTime();
    if (!when.IsValid())
        return -1;
    const wxLongLong_t seconds = when.GetValue().GetValue() / 1000;
    return seconds >= 0 && seconds <= 2147483646LL ? static_cast<long>(seconds) : -1;
}

} // namespace

void mMainFrame::OnTimer(wxTimerEvent &) { Tick(); }

void mMainFrame::Tick() {
    // A box shown at the end of a tick lets further ticks run: they wait.
    if (inTick)
        return;
    inTick = true;
    // StartDownload() adds its failure texts here instead of opening a box, which would let other
    // handlers change the list in the middle of a walk.
    wxArrayString errors;

    auto *inProgress = mViewTools::FindChild<mInProgressList>(this, "inprogresslist");
    auto *finished = mViewTools::FindChild<mFinishedList>(this, "finishedlist");
    int selection = inProgress->GetCurrentLastSelection();
    if (selection == -1)
        ClearDetails();

    // A tick made while the timer is stopped counts as one configured interval. With a period of
    // 1000, saveCounter reaches 11000 on the eleventh tick, so a save pass comes every eleven
    // ticks.
    const int period = mainTimer && mainTimer->IsRunning() ? mainTimer->GetInterval() : options.timerInterval;
    saveCounter += period;
    bool saveAll = false;
    if (saveCounter > 10000) {
        saveCounter = 0;
        saveAll = true;
    }

    int activeCount = 0;
    wxLongLong_t totalSpeed = 0; // bytes per second: one fast download alone passes 2^31
    bool workEnded = false;

    // The tick's writes share one access to the configuration file: one read
    // and one write of it however many records change.
    std::unique_ptr<mConfiguration> store;
    auto open = [&store]() -> mConfiguration & {
        if (!store)
            store = std::make_unique<mConfiguration>();
        return *store;
    };

    // The row that belongs to the current record. It advances only for records that stay, because
    // deleting a row moves the later ones up: if row 1 of three goes, the third record is handled
    // at position 1 as well.
    int position = 0;
    for (auto node = downloadList.GetFirst(); node;) {
        mDownloadFile *record = node->GetData();
        // Taken before the branches, because after ReleaseRecord() the loop must not rely on
        // `node`.
        auto next = node->GetNext();
        // A finished record that is not yet free stays in the list and has its row updated until a
        // later tick finds it free.
        if (record->GetStatus() == STATUS_FINISHED && record->IsFree()) {
            const wxString command = mTimerRules::CommandToRun(record->GetCommand());
            if (!command.empty()) {
                // Queued rather than run here, so the command's handler runs from the event loop
                // and not inside the walk. wxQueueEvent takes ownership of the event.
                auto *event = new wxCommandEvent(wxEVT_EXECUTE_COMMAND, 0);
                event->SetString(command);
                wxQueueEvent(this, event);
            }
            // The finished row and the disk write both read the record, so they come before
            // ReleaseRecord(); after that only the row position is used.
            finished->AddRow(record->GetName(), record->GetStatus(), record->totalSize.load(),
                             FinishedSeconds(*record));
            record->RegisterListItemOnDisk(open());
            ReleaseRecord(record);
            inProgress->DeleteItem(position);
            inProgress->SelectUnselect(false, -1);
            // The remembered index no longer fits once a row is gone: with selection 2 and row 1
            // deleted, position 2 would show another record's details.
            selection = -1;
            workEnded = true;
        } else if (record->RemoveIsPending()) {
            store.reset(); // the removal opens the file itself
            RemovePendingRecord(record, position);
            selection = -1;
        } else {
            const int pieces = record->IsSplitted() ? record->GetNumberofParts() : 1;
            // The save pass opens the file only for a record to write: an
            // idle pass leaves it alone.
            if (record->WriteIsPending() || (saveAll && StoredGroupWouldChange(*record)))
                StoreRecord(record, open());
            // False means the record still waits for its split and nothing was recomputed, so its
            // speed stays out of the total.
            if (UpdateListItemField(record, position))
                totalSpeed += record->speed;
            if (record->GetStatus() == STATUS_ACTIVE)
                ++activeCount;
            if (position == selection)
                UpdateDetails(record, pieces);
            ++position;
        }
        node = next;
    }
    // A save pass with nothing to save: the program is idle, and the parse
    // kept for bursts of accesses is given back until the next one.
    if (saveAll && !store)
        mConfiguration::ForgetParsedCopy();
    // Ends the shared access here, so that it is not held during the starts and the message boxes
    // below.
    store.reset();

    downloadList.SetNumberofActiveDownloads(activeCount);
    if (options.exceptionsChanged)
        options.ApplyPendingExceptions();

    // Counted after the walk, which filed and removed what it could.
    int freeSlots = mTimerRules::FreeSlots(downloadList, options.simultaneous);
    bool skipQueue = false;
    // The schedule is served before the plain queue: with two free slots and three scheduled
    // records waiting, both slots go to scheduled ones if their starts succeed, and the queue gets
    // none in this tick.
    if (options.activateScheduling)
        ApplySchedule(&freeSlots, &workEnded, &skipQueue, &errors);
    if (!skipQueue && freeSlots > 0)
        freeSlots = StartWaiting(STATUS_QUEUE, freeSlots, &errors);

    // Set by a filed download or by a stop at a closed schedule window; removing a record does not
    // set it.
    if (workEnded)
        EndOfWork();
    SampleSpeed(totalSpeed, period);

    // The walk is over: boxes may let the event loop run now.
    for (const wxString &error : errors)
        wxMessageBox(error, _("Error..."), wxOK | wxICON_ERROR, this);
    // Swapped out first, so a message that arrives while a box is open lands in the member for the
    // next tick and not in the array being walked.
    wxArrayString releaseErrors;
    releaseErrors.swap(releaseCheckErrors);
    for (const wxString &error : releaseErrors)
        wxMessageBox(error);
    inTick = false;
}

void mMainFrame::StoreRecord(mDownloadFile *record, mConfiguration &store) {
    // Unmarked (the save pass), a record is written only when its stored
    // group would change: the row update marks every record changed.
    std::string state = mTimerRules::StoredState(*record);
    auto saved = storedStates.find(record);
    if (record->WriteIsPending() || saved == storedStates.end() || saved->second != state) {
        // `state` was taken before this write. If a worker advances a counter in between, the
        // remembered state is older than the file, and the next save pass writes the record again
        // instead of missing the change.
        record->RegisterListItemOnDisk(store);
        storedStates[record] = std::move(state);
    }
}

// A record with no remembered state counts as changed, so its first save pass writes it.
bool mMainFrame::StoredGroupWouldChange(const mDownloadFile &record) const {
    auto saved = storedStates.find(&record);
    return saved == storedStates.end() || saved->second != mTimerRules::StoredState(record);
}

// `position` must be the record's current row. The disk removal needs the record and so precedes
// its release; the caller then drops its own selection and keeps its position for the next record.
void mMainFrame::RemovePendingRecord(mDownloadFile *record, int position) {
    record->RemoveListItemFromDisk();
    ReleaseRecord(record);
    auto *inProgress = mViewTools::FindChild<mInProgressList>(this, "inprogresslist");
    inProgress->DeleteItem(position);
    inProgress->SelectUnselect(false, -1);
}

// StartInOrder() picks the records and StartDownload() starts them. A failed start takes no slot,
// so the next waiting record is tried.
int mMainFrame::StartWaiting(int status, int freeSlots, wxArrayString *errors) {
    return mTimerRules::StartInOrder(downloadList, status, freeSlots,
                                     [this, errors](mDownloadFile *record) { return StartDownload(record, errors); });
}

void mMainFrame::ApplySchedule(int *freeSlots, bool *workEnded, bool *skipQueue, wxArrayString *errors) {
    const wxDateTime now = wxDateTime::Now();
    const bool open = mTimerRules::ScheduleWindowOpen(now, options.schedStartDateTime, options.schedFinishDateTime);
    // Exceptions matter only inside an open window. One in force stops the scheduled downloads as
    // a closed window does, but does not report the work as ended.
    const int exception = open ? mTimerRules::ActiveException(options.scheduleException, now) : -1;
    if (open && exception < 0) {
        if (*freeSlots > 0)
            *freeSlots = StartWaiting(STATUS_SCHEDULE_QUEUE, *freeSlots, errors);
        if (*freeSlots <= 0)
            *skipQueue = true;
        return;
    }
    // Scheduling is switched off only once the finish has passed; before the start it stays on and
    // waits for the window.
    if (options.schedFinishDateTime.IsValid() && options.schedFinishDateTime.GetTicks() < now.GetTicks())
        options.activateScheduling = false;
    auto *inProgress = mViewTools::FindChild<mInProgressList>(this, "inprogresslist");
    int position = 0;
    for (auto node = downloadList.GetFirst(); node; node = node->GetNext(), ++position) {
        mDownloadFile *record = node->GetData();
        if (record->GetStatus() != STATUS_ACTIVE || !record->IsScheduled())
            continue;
        inProgress->SetCurrentSelection(position);
        StopDownload(record, false);
        if (!open)
            *workEnded = true;
    }
}

// A single record that keeps work going cancels all the actions. ApplySchedule() runs earlier in
// the tick, so when it has just switched scheduling off, records still waiting for the schedule no
// longer hold them back.
void mMainFrame::EndOfWork() {
    for (auto node = downloadList.GetFirst(); node; node = node->GetNext())
        if (mTimerRules::KeepsWorkGoing(*node->GetData(), options.activateScheduling))
            return;
    if (options.restoreMainFrame && !IsShown() && taskBarIcon) {
        wxCommandEvent toggle;
        taskBarIcon->OnHide(toggle);
    }
    // With both options set, shutdown wins and no disconnect event is queued.
    if (options.sessionShutdown)
        wxQueueEvent(this, new wxCommandEvent(wxEVT_SHUTDOWN, 0));
    else if (options.sessionDisconnect)
        wxQueueEvent(this, new wxCommandEvent(wxEVT_DISCONNECT, 0));
}

void mMainFrame::SampleSpeed(wxLongLong_t totalSpeed, int period) {
    // Compared before the period is added: with a refresh time of 3000 and a period of 1000, a
    // counter starting at 0 samples on the fourth tick and then on every third. The sample is
    // stored even while the window is hidden; only the repainting is skipped.
    if (graphCounter >= options.graphRefreshTime) {
        const double kBs = static_cast<double>(totalSpeed) / 1024.0;
        mAddGraphSample(graphPoints, static_cast<float>(kBs), options.graphHowManyValues);
        if (statusBar)
            SetStatusText(mTimerRules::TotalSpeedText(kBs), 1);
        graphCounter = 0;
        if (IsShown()) {
            if (options.graphShow)
                graph->Refresh();
            if (options.progressBarShow)
                progressBar->Refresh();
        }
        if (taskBarIcon)
            taskBarIcon->RefreshFromTimer();
    }
    graphCounter += period;
}

bool mMainFrame::UpdateListItemField(mDownloadFile *record) { return UpdateListItemField(record, PositionOf(record)); }

bool mMainFrame::UpdateListItemField(mDownloadFile *record, int position) {
    // Recomputed first, so the row shows the new values. A record waiting for its split still gets
    // its row, with the old ones.
    const bool recomputed = mTimerRules::RecomputeRecord(*record);
    auto *inProgress = mViewTools::FindChild<mInProgressList>(this, "inprogresslist");
    inProgress->Insert(record, position, false);
    return recomputed;
}

// With `errors` null a failure is shown at once in a box; the tick passes its array to delay it.
// True means a slot was taken.
bool mMainFrame::StartDownload(mDownloadFile *record, wxArrayString *errors) {
    if (!record->IsFree())
        return false;
    CheckNewReleaseWhenDue();
    const mDownloadStarter::Result result = starter->Start(record);
    if (result == mDownloadStarter::STARTED) {
        Refresh();
        return true;
    }
    // Not reported as a failure: the record is simply not available to start.
    if (result == mDownloadStarter::NOT_FREE)
        return false;
    const wxString error =
        result == mDownloadStarter::CREATE_FAILED ? _("Error creating thread!") : _("Error starting thread!");
    if (errors)
        errors->Add(error);
    else
        wxMessageBox(error, _("Error..."), wxOK | wxICON_ERROR, this);
    return false;
}

void mMainFrame::StopDownload(mDownloadFile *record, bool clearSchedule) {
    const int status = record->GetStatus();
    // Finished and failed records keep their status, so a stop cannot turn them into stopped ones.
    if (status != STATUS_FINISHED && status != STATUS_ERROR)
        record->SetAsStoped(clearSchedule);
}
