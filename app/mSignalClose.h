#ifndef TARNVALE_APP_MSIGNALCLOSE_H
#define TARNVALE_APP_MSIGNALCLOSE_H

class mMainFrame;

// A desktop session ends its programs with SIGTERM or SIGHUP, a terminal
// with SIGINT: each becomes the main window's signal close
// (`mMainFrame::CloseOnSignal`), which ends what is open as if cancelled,
// asks nothing, stores the downloads and stops them, as a close of the user's
// own does, within the close's bound.
//
// The signal handler only sets a flag (all it may safely do); a timer on the
// GUI thread looks at it every 100 ms, also inside modal loops, and from the
// first signal on hands the close to the window on every tick. Later signals
// change nothing: that close is already on its way and ends in its bound.
class mSignalClose {
public:
    mSignalClose() = delete;

    // Installs the handlers for `frame`, which may be destroyed at any time
    // (the watch ends with it). GUI thread, once: CatchSignals(), then
    // Watch(frame).
    static void Install(mMainFrame *frame);
    // The handlers alone: a signal from now on waits for a watch.
    static void CatchSignals();
    // Hands a caught signal (or a later one) to `frame`.
    static void Watch(mMainFrame *frame);
};

#endif
