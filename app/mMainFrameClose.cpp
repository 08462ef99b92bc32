// Closing the program: confirmation, stopping every download and waiting
// for the part threads that still use the records and the settings.
#include "app/mMainFrame.h"

#include "app/mAppStarter.h"
#include "app/mTimerRules.h"
#include "engine/mEngineEvents.h"
#include "model/mConfiguration.h"
#include "model/mDownloadList.h"
#include "views/mInProgressList.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>
#include <unistd.h>

// Sees every modal dialog and box of the program open and close, so that a
// close waits for them: a close inside a dialog's modal loop would destroy
// the window under the handler that opened the dialog. A dialog counts from
// its opening until its modal loop ends or it is destroyed (a hook that
// answers a dialog without showing it, a test's, keeps the end from being
// reported). The toolkit's own message boxes run a loop of their own and
// never report themselves modal, so being open is what counts.
class mModalWatch : public wxModalDialogHook {
public:
    explicit mModalWatch(std::function<void()> allClosed) : allClosed(std::move(allClosed)) { Register(); }
    ~mModalWatch() override { Unregister(); }

    bool AnyOpen() const {
        return std::any_of(open.begin(), open.end(), [](const wxWeakRef<wxDialog> &dialog) { return !!dialog; });
    }

    // From now on a dialog that would open is answered Cancel unseen.
    void RefuseNew() { refusing = true; }

    // Ends the innermost open dialog or box as if cancelled. Only the
    // innermost: a modal loop ends only once the loops inside it have, so
    // the outer ones wait for later calls.
    void CancelInnermost() {
        for (auto it = open.rbegin(); it != open.rend(); ++it) {
            wxDialog *dialog = it->get();
            if (!dialog)
                continue;
            if (dialog->IsModal()) {
                dialog->EndModal(wxID_CANCEL);
                return;
            }
            // The toolkit's message boxes run GTK's own dialog loop; their
            // Cancel response ends it with wxID_CANCEL. A dialog a hook
            // answered unseen has no such widget and is passed over.
            GtkWidget *widget = static_cast<GtkWidget *>(dialog->GetHandle());
            if (widget && GTK_IS_DIALOG(widget) && gtk_widget_get_visible(widget)) {
                gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_CANCEL);
                return;
            }
        }
    }

protected:
    int Enter(wxDialog *dialog) override {
        if (refusing)
            return wxID_CANCEL;
        Prune();
        open.emplace_back(dialog);
        return wxID_NONE;
    }
    void Exit(wxDialog *dialog) override {
        for (auto it = open.begin(); it != open.end(); ++it)
            if (it->get() == dialog) {
                open.erase(it);
                break;
            }
        Prune();
        if (open.empty())
            allClosed();
    }

private:
    void Prune() {
        open.erase(std::remove_if(open.begin(), open.end(), [](const wxWeakRef<wxDialog> &d) { return !d; }),
                   open.end());
    }

    std::function<void()> allClosed;
    std::vector<wxWeakRef<wxDialog>> open;
    bool refusing = false;
};

void mMainFrame::WatchModalDialogs() {
    modalWatch = std::make_shared<mModalWatch>([this] {
        if (closeDeferred && !IsModalOpen())
            CallAfter(&mMainFrame::ResumeDeferredClose);
    });
}

bool mMainFrame::IsModalOpen() const {
    // An application-modal progress dialog is no modal dialog to the hook:
    // the waits under one are marked with ModalWait.
    return modalWaits > 0 || (modalWatch && modalWatch->AnyOpen());
}

mMainFrame::ModalWait::ModalWait(mMainFrame *frame) : frame(frame) { ++frame->modalWaits; }

mMainFrame::ModalWait::~ModalWait() {
    if (--frame->modalWaits == 0 && frame->closeDeferred && !frame->IsModalOpen())
        frame->CallAfter(&mMainFrame::ResumeDeferredClose);
}

void mMainFrame::OnExit(wxCommandEvent &) { Close(false); }

void mMainFrame::CloseWithoutConfirmation() {
    if (closeState != CLOSE_OPEN)
        return;
    closeWithoutConfirmation = true;
    Close(true);
}

void mMainFrame::CloseOnSignal() {
    // Nobody may be there to answer: what is open ends as if cancelled, a
    // wait that the user could give up is given up, and nothing new opens.
    // The close itself is entered once, as soon as nothing is open.
    closeWithoutConfirmation = true;
    if (modalWatch) {
        modalWatch->RefuseNew();
        modalWatch->CancelInnermost();
    }
    GiveUpWaits();
    // Queued: a close run inside the caller's timer handler would get no
    // tick of that timer while it waits, and so no end of its own waits.
    // Deferred while a dialog or a wait is still open.
    if (closeState == CLOSE_OPEN)
        CallAfter([this] {
            if (closeState == CLOSE_OPEN)
                Close(true);
        });
}

void mMainFrame::GiveUpWaits() {
    // As a press of the Abort button: a progress dialog without one goes on.
    for (wxWindow *window : wxTopLevelWindows) {
        auto *progress = wxDynamicCast(window, wxGenericProgressDialog);
        auto *abort = progress && progress->IsShown() ? wxDynamicCast(progress->FindWindow(wxID_CANCEL), wxButton)
                                                      : nullptr;
        if (!abort || !abort->IsEnabled())
            continue;
        wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
        click.SetEventObject(abort);
        abort->ProcessWindowEvent(click);
    }
}

void mMainFrame::DeferClose() {
    // Done when the last dialog has closed; a confirmation-less request stays one.
    closeDeferred = true;
}

void mMainFrame::ResumeDeferredClose() {
    if (!closeDeferred || closeState != CLOSE_OPEN || IsModalOpen())
        return;
    closeDeferred = false;
    Close(closeWithoutConfirmation);
}

void mMainFrame::OnClose(wxCloseEvent &event) {
    // Entered once: a close while the question is asked or the downloads are
    // stopping is the same close; one while another dialog is open comes
    // back when that dialog has closed.
    if (closeState != CLOSE_OPEN) {
        if (event.CanVeto())
            event.Veto(); // one that cannot be vetoed is simply not carried out
        return;
    }
    if (IsModalOpen()) {
        DeferClose();
        if (event.CanVeto())
            event.Veto(); // one that cannot be vetoed is simply not carried out
        return;
    }
    if (event.CanVeto() && !closeWithoutConfirmation && options.closeDialog && IsShown()) {
        closeState = CLOSE_ASKING;
        mayHide = false;
        wxMessageDialog ask(this, _("Do you want to close the program?"), _("Close..."),
                            wxYES_NO | wxICON_QUESTION | wxYES_DEFAULT | wxCENTRE);
        const int answer = ask.ShowModal();
        mayHide = true;
        closeState = CLOSE_OPEN;
        // A signal during the question ends it: that close asks nothing.
        if (answer != wxID_YES && !closeWithoutConfirmation) {
            closeDeferred = false; // what came during the question was this close
            event.Veto();
            return;
        }
    }
    closeState = CLOSE_RUNNING;
    closeDeferred = false;
    event.Skip(); // the toolkit destroys the window after this handler
    if (mainTimer)
        mainTimer->Stop();
    // Before any wait: a close that ends the process past its bound keeps it.
    StoreWindowState();
    StorePendingRecords();
    StopAllAndWait();
    // What the user gave up waiting for, or a part stuck in a connection.
    AwaitPartThreads(20000, true);
    FileFinishedRecords();
    EndIfPartThreadsRun();
}

bool mMainFrame::TryBefore(wxEvent &event) {
    // While the close waits, nothing queued before it may open a dialog or
    // start work: menu commands, deferred calls and the engine's and the
    // timer's own events are dropped.
    if (closeState == CLOSE_RUNNING) {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_MENU || type == wxEVT_ASYNC_METHOD_CALL || type == wxEVT_OPEN_URL ||
            type == wxEVT_NEW_DOWNLOAD || type == wxEVT_NEW_RELEASE || type == wxEVT_EXECUTE_COMMAND ||
            type == wxEVT_SHUTDOWN || type == wxEVT_DISCONNECT)
            return true;
    }
    return wxFrame::TryBefore(event);
}

void mMainFrame::FileFinishedRecords() {
    // A download whose join ended while the close waited is filed as the
    // timer would have filed it: the next start must not fetch it again.
    mConfiguration store;
    for (auto node = downloadList.GetFirst(); node; node = node->GetNext()) {
        mDownloadFile *record = node->GetData();
        if (record->GetStatus() != STATUS_FINISHED || !record->IsFree())
            continue;
        mTimerRules::RecomputeRecord(*record);
        record->RegisterListItemOnDisk(store);
    }
}

void mMainFrame::StorePendingRecords() {
    // What the timer's next tick would have stored: a command's marks from
    // the last period, and what a dialog accepted while the close waited for
    // it. Finished downloads are filed as the timer files them.
    FileFinishedRecords();
    std::unique_ptr<mConfiguration> store;
    int position = 0;
    for (auto node = downloadList.GetFirst(); node;) {
        mDownloadFile *record = node->GetData();
        node = node->GetNext();
        if (record->RemoveIsPending()) {
            store.reset(); // the removal opens the file itself
            RemovePendingRecord(record, position);
            continue;
        }
        if (record->WriteIsPending()) {
            if (!store)
                store = std::make_unique<mConfiguration>();
            StoreRecord(record, *store);
        }
        ++position;
    }
}

void mMainFrame::WaitForPartThreads(int milliseconds, bool shown) {
    AwaitPartThreads(milliseconds, shown);
    EndIfPartThreadsRun();
}

void mMainFrame::AwaitPartThreads(int milliseconds, bool shown) {
    // A stopped part notices within a read's wait; a part stuck in a
    // connection that never answers is not waited for past the bound.
    wxStopWatch watch;
    if (shown && mAppStarter::LiveThreads() > 0) {
        const wxString waiting = _("Waiting for the downloads to end their connections...");
        wxProgressDialog progress(_("Close..."), waiting, 100, nullptr,
                                  wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME);
        while (mAppStarter::LiveThreads() > 0 && watch.Time() < milliseconds) {
            progress.Pulse(waiting);
            wxMilliSleep(100);
        }
    }
    while (mAppStarter::LiveThreads() > 0 && watch.Time() < milliseconds)
        wxMilliSleep(20);
}

void mMainFrame::EndIfPartThreadsRun() {
    // The process ends here, before the settings, the window and the records
    // go away under a part thread still running; the configuration file
    // holds every record as the close stored it, and the window state.
    if (mAppStarter::LiveThreads() > 0) {
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(0);
    }
}
