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

bool mMainFrame::ModalDialogOpen() const {
    // An application-modal progress dialog is no modal dialog to the hook:
    // it disables the other windows instead.
    return modalDialogs.open > 0 || !IsEnabled();
}
