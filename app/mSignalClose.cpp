#include "app/mSignalClose.h"

#include "app/mMainFrame.h"

#include <wx/timer.h>

#include <csignal>

namespace {

volatile std::sig_atomic_t closeAsked = 0;

extern "C" void OnCloseSignal(int number) {
    if (!closeAsked)
        closeAsked = number;
}

// Polls the flag on the GUI thread; belongs to the window it closes. Each
// tick after the signal ends what opened since the last one.
class SignalWatch : public wxTimer {
public:
    explicit SignalWatch(mMainFrame *frame) : frame(frame) {}

    void Notify() override {
        if (closeAsked)
            frame->CloseOnSignal();
    }

private:
    mMainFrame *frame;
};

} // namespace

void mSignalClose::Install(mMainFrame *frame) {
    CatchSignals();
    Watch(frame);
}

void mSignalClose::Watch(mMainFrame *frame) {
    auto *watch = new SignalWatch(frame);
    frame->Bind(wxEVT_DESTROY, [watch, frame](wxWindowDestroyEvent &event) {
        if (event.GetEventObject() == frame)
            delete watch;
        event.Skip();
    });
    watch->Start(100);
}

void mSignalClose::CatchSignals() {
    closeAsked = 0;
    struct sigaction action = {};
    action.sa_handler = OnCloseSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        sigaction(number, &action, nullptr);
}
