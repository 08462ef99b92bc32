// The commands on the selected rows of the two lists: select all, invert
// the selection, start, stop, schedule, start all, stop all, the queue order
// and removal. Apart from removing finished downloads they only change the
// records' status and marks; the main timer does the rest at its next tick.
#include "app/mMainFrame.h"

#include "app/mFileCommands.h"
#include "app/mHeldRecords.h"
#include "model/mConfiguration.h"
#include "model/mDownloadList.h"
#include "views/mFinishedList.h"
#include "views/mInProgressList.h"
#include "views/mListSelection.h"
#include "views/mViewTools.h"

#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include <vector>

namespace {

// What Start, Stop and Schedule do to one record; true when it changed.
bool Queue(mDownloadFile *record) {
    const int status = record->GetStatus();
    if ((status != STATUS_STOPPED && status != STATUS_ERROR) || !record->IsFree())
        return false;
    record->PutOnQueue();
    record->MarkWriteAsPending(true);
    return true;
}

bool Schedule(mDownloadFile *record) {
    const int status = record->GetStatus();
    if ((status != STATUS_STOPPED && status != STATUS_ERROR && status != STATUS_QUEUE) || !record->IsFree())
        return false;
    record->PutOnScheduleQueue();
    record->MarkWriteAsPending(true);
    return true;
}

void DeletePartFiles(const mDownloadFile &record) {
    wxLogNull quiet; // a part that never had a file is no error
    const wxString directory = record.GetTemporaryDestination();
    const wxString name = record.GetName();
    for (int part = 0; part < MAX_PARTS; ++part) {
        const wxString path = mPartFilePath(directory, name, part);
        if (wxFileExists(path))
            wxRemoveFile(path);
    }
}

bool Holds(const mListSelection &rows, int row) {
    // By value: the object array's own Index compares addresses.
    for (size_t i = 0; i < rows.GetCount(); ++i)
        if (rows[i] == row)
            return true;
    return false;
}

void SelectEveryRow(wxListCtrl *list, const mListSelection &except) {
    for (int row = 0; row < list->GetItemCount(); ++row)
        if (!Holds(except, row))
            list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

} // namespace

void mMainFrame::BindDownloadCommands() {
    const struct {
        const char *item;
        void (mMainFrame::*handler)(wxCommandEvent &);
    } commands[] = {
        {"menuremove", &mMainFrame::OnRemove},
        {"menuschedule", &mMainFrame::OnSchedule},
        {"menustart", &mMainFrame::OnStart},
        {"menustop", &mMainFrame::OnStop},
        {"menustartall", &mMainFrame::OnStartAll},
        {"menustopall", &mMainFrame::OnStopAll},
        {"menuselectall", &mMainFrame::OnSelectAll},
        {"menuinvertselection", &mMainFrame::OnInvertSelection},
        {"menufind", &mMainFrame::OnFind},
        {"menumove", &mMainFrame::OnMove},
        {"menumd5", &mMainFrame::OnCheckMD5},
        {"menuopendestination", &mMainFrame::OnOpenDestination},
        {"menucopyurl", &mMainFrame::OnCopyURL},
        {"menucopydownloaddata", &mMainFrame::OnCopyDownloadData},
    };
    for (const auto &command : commands)
        Bind(wxEVT_MENU, command.handler, this, XRCID(command.item));
    Bind(wxEVT_BUTTON, &mMainFrame::OnFilePreview, this, XRCID("btnpreview"));
}

mInProgressList *mMainFrame::InProgressList() {
    return mViewTools::FindChild<mInProgressList>(this, "inprogresslist");
}

mFinishedList *mMainFrame::FinishedList() {
    return mViewTools::FindChild<mFinishedList>(this, "finishedlist");
}

mDownloadFile *mMainFrame::RecordAt(int position) const {
    if (position < 0 || static_cast<size_t>(position) >= downloadList.GetCount())
        return nullptr;
    return downloadList.Item(position)->GetData();
}

void mMainFrame::ReleaseRecord(mDownloadFile *record) {
    mHeldRecords::Drop(heldRecords, record);
    storedStates.erase(record);
    downloadList.RemoveDownloadRegister(record);
}

void mMainFrame::OnSelectAll(wxCommandEvent &) {
    const int page = mViewTools::NotebookPage(this);
    if (page == 0)
        SelectEveryRow(InProgressList(), mListSelection());
    else if (page == 1)
        SelectEveryRow(FinishedList(), mListSelection());
}

void mMainFrame::OnInvertSelection(wxCommandEvent &) {
    const int page = mViewTools::NotebookPage(this);
    if (page == 0) {
        mInProgressList *list = InProgressList();
        const mListSelection selected = list->GetCurrentSelection();
        list->SelectUnselect(false, -1);
        SelectEveryRow(list, selected);
    } else if (page == 1) {
        mFinishedList *list = FinishedList();
        const mListSelection selected = list->GetCurrentSelection();
        list->SelectUnselect(false, -1);
        SelectEveryRow(list, selected);
    }
}

void mMainFrame::OnStart(wxCommandEvent &) {
    const mListSelection selected = InProgressList()->GetCurrentSelection();
    bool queued = false;
    for (size_t i = 0; i < selected.GetCount(); ++i)
        if (mDownloadFile *record = RecordAt(selected[i]))
            queued = Queue(record) || queued;
    // To the tray, as the settings ask; a window the "hide" switch kept
    // hidden stays hidden.
    if (queued && options.hideMainFrame)
        HideToTray();
}

void mMainFrame::OnStop(wxCommandEvent &) {
    const mListSelection selected = InProgressList()->GetCurrentSelection();
    for (size_t i = 0; i < selected.GetCount(); ++i) {
        mDownloadFile *record = RecordAt(selected[i]);
        if (!record)
            continue;
        const int before = record->GetStatus();
        StopDownload(record, true);
        // An active download is written when its transfer ends; a waiting
        // one has no thread to do it.
        if (before == STATUS_QUEUE || before == STATUS_SCHEDULE_QUEUE)
            record->MarkWriteAsPending(true);
    }
}

void mMainFrame::OnSchedule(wxCommandEvent &) {
    const mListSelection selected = InProgressList()->GetCurrentSelection();
    for (size_t i = 0; i < selected.GetCount(); ++i)
        if (mDownloadFile *record = RecordAt(selected[i]))
            Schedule(record);
}

void mMainFrame::OnStartAll(wxCommandEvent &event) {
    ModalWait modal(this); // a close waits for this wait
    wxProgressDialog progress(_("Starting the downloads..."), _("Starting the downloads..."), 100, nullptr,
                              wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME);
    mHeldRecords records(heldRecords);
    for (auto node = downloadList.GetFirst(); node; node = node->GetNext())
        records.Add(node->GetData());
    const size_t count = records.Count();
    mInProgressList *list = InProgressList();
    for (size_t i = 0; i < count; ++i) {
        // The progress dialog lets the timer run: the record's row may have
        // moved, or the record gone.
        const int position = PositionOf(records.At(i));
        if (position < 0)
            continue;
        list->SetCurrentSelection(position);
        OnStart(event);
        progress.Update(static_cast<int>(i * 100 / count));
    }
    progress.Update(100);
    wxMilliSleep(200);
}

void mMainFrame::OnStopAll(wxCommandEvent &event) { StopAll(event.GetString() == STOPWITHOUTSAVINGSTOPSTATUS); }

void mMainFrame::StopAllAndWait() { StopAll(true); }

void mMainFrame::StopAll(bool closing) {
    ModalWait modal(this); // a close waits for this wait
    wxProgressDialog progress(_("Stopping the downloads..."), _("Stopping the downloads..."), 100, nullptr,
                              wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME);
    mInProgressList *list = InProgressList();
    mHeldRecords stopped(heldRecords);
    int position = 0;
    for (auto node = downloadList.GetFirst(); node; node = node->GetNext(), ++position) {
        mDownloadFile *record = node->GetData();
        list->SetCurrentSelection(position);
        if (closing) {
            // Not marked for writing: the file keeps the state of before the
            // close, and a queued download comes back queued.
            StopDownload(record, true);
        } else {
            // From the finished page the row reads as unselected: nothing
            // is stopped there, and nothing waited for.
            if (list->GetCurrentSelection().IsEmpty())
                continue;
            wxCommandEvent stop;
            OnStop(stop);
        }
        stopped.Add(record);
    }
    WaitUntilFree(progress, stopped);
    progress.Update(100);
    wxMilliSleep(200);
}

bool mMainFrame::WaitUntilFree(wxProgressDialog &progress, const mHeldRecords &records) {
    const size_t count = records.Count();
    for (size_t i = 0; i < count; ++i) {
        for (mDownloadFile *record = records.At(i); record && !record->IsFree(); record = records.At(i)) {
            if (!progress.Update(static_cast<int>(i * 100 / count), wxEmptyString))
                return false;
            wxMilliSleep(200);
        }
    }
    return true;
}

void mMainFrame::OnUpDown(bool up) {
    mInProgressList *list = InProgressList();
    const int row = list->GetCurrentLastSelection();
    if (row < 0)
        return;
    const int target = up ? row - 1 : row + 1;
    mDownloadFile *moving = RecordAt(row);
    mDownloadFile *other = RecordAt(target);
    if (!moving || !other || target >= list->GetItemCount())
        return;
    downloadList.ChangePosition(moving, other);
    moving->MarkWriteAsPending(true);
    other->MarkWriteAsPending(true);
    // Both rows from the list as it now stands, so rows and records stay
    // in step whatever the stored indices were.
    list->Insert(RecordAt(row), row, false);
    list->Insert(RecordAt(target), target, false);
    list->HandleSelectDeselectEvents(false);
    list->SetCurrentSelection(PositionOf(moving));
    list->HandleSelectDeselectEvents(true);
}

int mMainFrame::AskRemove(const wxString &question) {
    mayHide = false;
    wxMessageDialog ask(this, question, _("Remove..."), wxYES_NO | wxCANCEL | wxICON_QUESTION | wxCENTRE);
    const int answer = ask.ShowModal();
    mayHide = true;
    return answer;
}

void mMainFrame::OnRemove(wxCommandEvent &) {
    if (!InProgressList()->GetCurrentSelection().IsEmpty())
        RemoveInProgress();
    else if (!FinishedList()->GetCurrentSelection().IsEmpty())
        RemoveFinished();
}

void mMainFrame::RemoveInProgress() {
    mHeldRecords selected(heldRecords);
    const mListSelection rows = InProgressList()->GetCurrentSelection();
    for (size_t i = 0; i < rows.GetCount(); ++i)
        if (mDownloadFile *record = RecordAt(rows[i]))
            selected.Add(record);
    // Asked before anything stops: stopping loses the progress of a
    // download whose server cannot resume.
    const int answer = AskRemove(_("Do you also want to remove the partial downloaded file from the disk?"));
    if (answer != wxID_YES && answer != wxID_NO)
        return;

    ModalWait modal(this); // a close waits for this wait

    wxProgressDialog progress(_("Stopping the download..."), _("Stopping the current download before removing..."),
                              100, nullptr, wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE);
    for (size_t i = 0; i < selected.Count(); ++i)
        if (mDownloadFile *record = selected.At(i))
            StopDownload(record, true);
    // Given up: the downloads still ending stay in the list, stopped.
    WaitUntilFree(progress, selected);
    progress.Update(100);

    for (size_t i = selected.Count(); i-- > 0;) {
        mDownloadFile *record = selected.At(i);
        if (!record || !record->IsFree())
            continue;
        const int status = record->GetStatus();
        if (status != STATUS_STOPPED && status != STATUS_ERROR)
            continue; // finished meanwhile: the timer files it
        record->MarkRemoveAsPending(true);
        if (answer == wxID_YES)
            DeletePartFiles(*record);
    }
}

void mMainFrame::RemoveFinished() {
    const int answer = AskRemove(_("Do you also want to remove downloaded file(s) from the disk?"));
    if (answer != wxID_YES && answer != wxID_NO)
        return;
    mFinishedList *list = FinishedList();
    const mListSelection rows = list->GetCurrentSelection();

    // Read and delete the groups under one access; the files and rows go
    // once the configuration file is closed again.
    wxArrayString files, unsafe;
    {
        mConfiguration config;
        for (size_t k = rows.GetCount(); k-- > 0;) {
            const wxString group = mFinishedList::GroupPath(list->GetItemText(rows[k], FINISHED_COL_FILENAME));
            if (group.empty())
                continue;
            wxString destination, name;
            config.ReadText(group + "/" + DESTINATION_REG, &destination);
            config.ReadText(group + "/" + NAME_REG, &name);
            config.DeleteGroupAndSecrets(group); // its keyring items go with it
            if (answer != wxID_YES)
                continue;
            const wxString path = mFileCommands::FinishedFilePath(destination, name);
            if (path.empty())
                unsafe.Add(name.empty() ? list->GetItemText(rows[k], FINISHED_COL_FILENAME) : name);
            else
                files.Add(path);
        }
    }
    for (size_t k = rows.GetCount(); k-- > 0;)
        list->RemoveRow(rows[k]);
    list->SelectUnselect(false, -1);
    {
        wxLogNull quiet; // a file that is gone already is no error
        for (const wxString &path : files)
            if (wxFileExists(path))
                wxRemoveFile(path);
    }
    if (!unsafe.empty()) {
        wxString names;
        for (const wxString &name : unsafe)
            names += "\n" + name;
        wxMessageBox(_("The stored directory or name of these downloads does not name a file of their own, so no "
                       "file was deleted:") +
                         names,
                     _("Error..."), wxOK | wxICON_ERROR, this);
    }
}
