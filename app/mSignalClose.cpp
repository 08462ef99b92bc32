#include "app/mSignalClose.h"

#include <wx/timer.h>
#include <wx/window.h>

#include <csignal>

namespace {

volatile std::sig_atomic_t closeAsked = 0;

extern "C" void OnCloseSignal(int number) {
    if (closeAsked) {
        // Asked twice: the close is stuck or the user insists.
        std::signal(number, SIG_DFL);
        std::raise(number);
        return;
    }
    closeAsked = number;
}

// Polls the flag on the GUI thread; belongs to the window it closes.
class SignalWatch : public wxTimer {
public:
    explicit SignalWatch(wxWindow *frame) : frame(frame) {}

    void Notify() override {
        if (!closeAsked || closing)
            return;
        closing = true;
        frame->Close(true);
    }

private:
    wxWindow *frame;
    bool closing = false;
};

} // namespace

void mSignalClose::Install(wxWindow *frame) {
    closeAsked = 0;
    auto *watch = new SignalWatch(frame);
    frame->Bind(wxEVT_DESTROY, [watch, frame](wxWindowDestroyEvent &event) {
        if (event.GetEventObject() == frame)
            delete watch;
        event.Skip();
    });
    watch->Start(100);

    struct sigaction action = {};
    action.sa_handler = OnCloseSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        sigaction(number, &action, nullptr);
}
