// What the single-instance channel asks of the main window: whether it is
// closing (a hand-over is refused then) and whether a modal dialog is open
// (a hand-over waits for it).
#include "app/mMainFrame.h"

#include <wx/modalhook.h>

namespace {

// Counts the modal dialogs and boxes that are really shown. Registered
// before any other hook can be (at program load), so it is asked last: a
// dialog that another hook answers without showing it is never counted.
class ModalDialogCount : public wxModalDialogHook {
public:
    ModalDialogCount() { Register(); }
    int open = 0;

protected:
    int Enter(wxDialog *) override {
        ++open;
        return wxID_NONE;
    }
    void Exit(wxDialog *) override { --open; }
};

ModalDialogCount modalDialogs;

} // namespace

bool mMainFrame::IsClosing() const {
    // From the close's start: its confirmation box, then (the timer stopped)
    // the wait for the downloads. What was taken during the box would be
    // lost if the answer were Yes, so nothing is taken then.
    return closeRequested && (!(mainTimer && mainTimer->IsRunning()) || ModalDialogOpen());
}

bool mMainFrame::ModalDialogOpen() const {
    // An application-modal progress dialog is no modal dialog to the hook:
    // it disables the other windows instead.
    return modalDialogs.open > 0 || !IsEnabled();
}

void mMainFrame::OnCloseStarts(wxCloseEvent &event) {
    // The close goes ahead once the window's own handler has stopped the
    // timer; a close that is called off leaves it running.
    closeRequested = true;
    event.Skip();
}

void mMainFrame::OnIdleAfterClose(wxIdleEvent &event) {
    // Idle with the timer running and no dialog open: a close was called off.
    if (closeRequested && mainTimer && mainTimer->IsRunning() && !ModalDialogOpen())
        closeRequested = false;
    event.Skip();
}
